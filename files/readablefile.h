#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace files {

/// True, with the fault in `reason` (EISDIR or kNotRegularFile), when `info` is not that of a
/// regular file: a folder, FIFO, device or socket is never read or waited on.
bool refuseNonRegular(const struct stat &info, int &reason);

/// Opens the regular file at `path` for reading and fills `info` from the open file; -1 with
/// the fault in `reason` when it cannot be opened. A folder, FIFO, device or socket is refused
/// (EISDIR or kNotRegularFile) without being read or waited on.
int openRegularFile(const std::string &path, struct stat &info, int &reason);

/// The bytes of the open file `fd` from where it stands to its end, `expected` of them
/// likely (its size when opened); nothing with the fault in `reason` when a read fails.
std::optional<std::string> readToEnd(int fd, std::size_t expected, int &reason);

/// The whole content of a regular file, or nothing when it cannot be opened or read (a
/// missing file, a path under a regular file), with the fault in `*fault` when given. A
/// folder, FIFO, device or socket is refused at once without being read or waited on.
std::optional<std::string> readWholeFile(const std::string &path, int *fault = nullptr);

} // namespace files
