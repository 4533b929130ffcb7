#include "filelock.h"

#include "placeat.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

// A file replaced by a rename between the open and the lock is locked again; a path that keeps
// changing gets the lock of the file it named last.
constexpr int kMostTries = 16;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status),
      m_namedItself(other.m_namedItself)
{}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_namedItself = other.m_namedItself;
    }
    return *this;
}

void FileLock::release() noexcept
{
    // Closing the last descriptor of the lock's open file lets it go.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int lockFile(const std::string &path, bool wait, FileLock &lock, const struct stat *known)
{
    lock.release();
    const PlaceAt place = placeAt(path);
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
        struct stat named
        {
        };
        // Only a regular file is opened: a FIFO's open would wait and a device's may act.
        if (attempt > 0 || known == nullptr) {
            if (fstatat(place.folder, place.name, &named, 0) != 0)
                return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
            known = &named;
        }
        if (!S_ISREG(known->st_mode))
            return 0;
        const int fd =
            openat(place.folder, place.name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return errno == ENOENT ? 0 : errno;
        int locked = 0;
        do
            locked = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int fault = errno;
            ::close(fd);
            return fault == EWOULDBLOCK ? EWOULDBLOCK : 0; // a file system without locks
        }
        struct stat &opened = lock.m_status;
        // The name looked at itself first: most are no link, and then its status is the file's.
        bool linked = false;
        const bool current = fstat(fd, &opened) == 0 &&
                             fstatat(place.folder, place.name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                             (!(linked = S_ISLNK(named.st_mode)) ||
                              fstatat(place.folder, place.name, &named, 0) == 0) &&
                             sameFile(opened, named);
        lock.m_fd = fd;
        lock.m_namedItself = current && !linked;
        // Opened in the moment a FIFO or device took the file's place: nothing to rewrite.
        if (!S_ISREG(opened.st_mode)) {
            lock.release();
            return 0;
        }
        if (current || attempt + 1 == kMostTries)
            return 0;
        lock.release();
    }
    return 0;
}

} // namespace files
