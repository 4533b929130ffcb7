#include "readablefile.h"

#include "filefault.h"
#include "placeat.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace files {

bool refuseNonRegular(const struct stat &info, int &reason)
{
    if (S_ISREG(info.st_mode))
        return false;
    reason = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
    return true;
}

namespace {

// read() until `size` bytes are in or the file ends; -1 on a fault.
ssize_t readFully(int fd, char *into, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t now = ::read(fd, into + got, size - got);
        if (now < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (now == 0)
            break;
        got += static_cast<std::size_t>(now);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

int openRegularFile(const std::string &path, struct stat &info, int &reason)
{
    reason = 0;
    // A FIFO would block the open until a writer comes, and opening a device may act on it:
    // neither is opened. O_NONBLOCK covers one put in place between the two calls.
    const PlaceAt place = placeAt(path);
    if (fstatat(place.folder, place.name, &info, 0) == 0 && refuseNonRegular(info, reason))
        return -1;
    const int fd = openat(place.folder, place.name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = errno;
        return -1;
    }
    if (fstat(fd, &info) != 0 || refuseNonRegular(info, reason)) {
        if (reason == 0)
            reason = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> readToEnd(int fd, std::size_t expected, int &reason)
{
    // Read straight into the text; a file that grew since is read on in pieces.
    std::string content(expected, '\0');
    ssize_t got = readFully(fd, content.data(), expected);
    std::size_t have = got < 0 ? 0 : static_cast<std::size_t>(got);
    char buffer[1 << 16];
    while (got >= 0 && have == content.size()) {
        got = readFully(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
        have = content.size();
    }
    if (got < 0) {
        reason = errno;
        return std::nullopt;
    }
    content.resize(have);
    return content;
}

std::optional<std::string> readWholeFile(const std::string &path, int *fault)
{
    int ignored = 0;
    int &reason = fault != nullptr ? *fault : ignored;
    struct stat info
    {
    };
    const int fd = openRegularFile(path, info, reason);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> content =
        readToEnd(fd, static_cast<std::size_t>(info.st_size), reason);
    ::close(fd);
    return content;
}

} // namespace files
