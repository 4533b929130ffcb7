#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Replaces the file at `path` by `bytes` so that a failure at any step leaves the old file
/// whole: the bytes go to a temporary file in the same folder, are flushed to disk and then
/// renamed over the old file, which keeps its permission bits. A symbolic link is followed,
/// so the file it names is replaced and the link stays. A read-only file, or a file in a
/// read-only folder, is refused, root's writes included. Returns false when any step fails.
bool writeFileAtomically(const std::string &path, std::string_view bytes);

/// The whole content of a regular file, or nothing when it cannot be opened or read (a
/// missing file, a folder, a path under a regular file).
std::optional<std::string> readWholeFile(const std::string &path);

} // namespace engine
