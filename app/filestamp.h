#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

/// One version of a file on disk, as far as the window can tell without reading it: the file's
/// device and inode (a file replaced by a rename is another file), its size and its
/// modification time to the nanosecond.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp &) const = default;
};

/// The stamp of the file at `path` (links followed); nothing when no file is there.
std::optional<FileStamp> stampOf(const std::string &path);

} // namespace app
