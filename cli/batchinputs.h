#pragma once

#include "commandline.h"
#include "filetask.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// The names in a file list, each ended by a line break or, when `nulSeparated`, a NUL byte;
/// the last one may lack its end. Empty names are skipped; nothing else is trimmed, so a name
/// may hold blanks (and, NUL-separated, line breaks).
std::vector<std::string> splitFileList(std::string_view bytes, bool nulSeparated);

/// The patterns of an --exclude-from file: one a line, a CR before the line break dropped,
/// empty lines and those starting with "#" skipped.
std::vector<std::string> excludePatterns(std::string_view bytes);

/// True when an -o path asks for an output folder: it ends in "/" or names an existing folder.
bool isOutputFolder(const std::string &outputPath);

/// The tasks of a command line: its inputs, then those of `listed` (read from --files-from),
/// folders walked with -r by the command line's walk rules (FolderWalker), each task's
/// destination worked out from -o. A file named itself goes under an output folder by its name
/// alone, a file found in a named folder by its path below that folder. Throws UsageError
/// when -o names a file (or "-") and there are several files, when standard input would go to
/// an output folder, when an output folder lies inside a walked folder (compared by device and
/// inode, however it is spelt), when two inputs would be written to the same output file, or
/// when an output file would be its own input or another task's.
std::vector<FileTask> batchTasks(const CommandLine &commandLine,
                                 const std::vector<std::string> &listed);

} // namespace cli
