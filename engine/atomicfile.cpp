/*
 * Replaces files through a temporary neighbour and a rename, and reads regular files whole.
 * writeFileAtomically first settles the real target and refuses what must not be replaced, then
 * fills, flushes and closes the temporary file before the rename makes it visible. Until that last
 * step the target is untouched, and a failure after the temporary file is made removes it again.
 */
#include "atomicfile.h"

#include "pathtext.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// rename would replace a link itself, so the path it leads to is used instead. lstat is needed
// here because stat would look through the link.
std::string resolveLink(const std::string &path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

bool writeAll(int fd, std::string_view bytes)
{
    // write may take only part of the bytes, so the loop goes on with the rest; a call interrupted
    // by a signal is repeated.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A file or folder that is there but marked read-only, or that this process may not write.
// Renaming over a file needs no write access to the file, and root passes every access
// check: without this test neither would keep a read-only file from being replaced.
bool isWriteProtected(const std::string &path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

mode_t permissionsFor(const std::string &target)
{
    struct stat info
    {
    };
    if (stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    // umask can be read only by setting it, hence the second call to put it back. A mask of 022
    // gives a new file 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool writeFileAtomically(const std::string &path, std::string_view bytes)
{
    const std::string target = resolveLink(path);
    struct stat existing
    {
    };
    if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return false;

    const std::string folder(folderOfPath(target));
    const std::string name = target.substr(folder.size());
    if (isWriteProtected(target) || isWriteProtected(folder.empty() ? "." : folder))
        return false;
    // The same folder means the same file system, which rename requires.
    std::string temporary = folder + "." + name + ".XXXXXX";

    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp gives the file access for its owner only, so the target's bits are set before the
    // rename shows it under its final name.
    const bool written =
        writeAll(fd, bytes) && fchmod(fd, permissionsFor(target)) == 0 && fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    // The size only saves reallocations; the loop reads until the end, even if the file has grown
    // since.
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

} // namespace engine
