#pragma once

#include <string>
#include <vector>

namespace cli {

/// Makes the folders missing above the output file `path`. Returns the folders to flush,
/// besides the file's own, for the names of the folders on the way to it to last: the folder
/// that holds each of them that this run made, whichever of its tasks made it. A folder that
/// was there already holds no new name and is left alone. A failure to make a folder shows
/// when the file is written into it.
std::vector<std::string> makeFoldersAbove(const std::string &path);

} // namespace cli
