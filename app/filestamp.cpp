/*
 * Takes a file's stamp from a single stat call; a failure of whatever kind, not just a missing
 * file, gives nothing.
 */
#include "filestamp.h"

#include <sys/stat.h>

namespace app {

std::optional<FileStamp> stampOf(const std::string &path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

} // namespace app
