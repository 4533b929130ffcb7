#pragma once

#include <string>
#include <sys/stat.h>

namespace files {

/// An advisory lock (flock) on one file, held while the object lives: runs that rewrite a
/// file take it for the whole of their read-to-commit, so that two of them never mix their
/// bytes. Other programs need not take it.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    bool held() const { return m_fd >= 0; }
    /// The locked file, open for reading (from its start) while the lock is held; -1 otherwise.
    int descriptor() const { return m_fd; }
    /// The locked file's status (fstat) as the lock was taken; for reading it without asking
    /// again.
    const struct stat &status() const { return m_status; }
    /// True when the path locked named the file itself, not through a symbolic link.
    bool namedItself() const { return m_namedItself; }
    void release() noexcept;

private:
    friend int lockFile(const std::string &path, bool wait, FileLock &lock,
                        const struct stat *known);
    int m_fd = -1;
    struct stat m_status
    {
    };
    bool m_namedItself = false;
};

/// Takes the lock of the file that `path` names (links followed) into `lock`, waiting for
/// another holder to let go when `wait`. Returns 0 with the lock held; EWOULDBLOCK when
/// another holds it and `wait` is false; or the fault when the file cannot be opened, nothing
/// held. A missing file and one that is not a regular file return 0 with nothing held: there
/// is nothing to rewrite. The lock is of the file the path names once it is held, were the
/// file replaced by a rename meanwhile. `known`, when given, is the status of the file `path`
/// named a moment ago (a walk's or a batch's look at it), which spares asking again before the
/// open; a file found to be other than regular once open is let go of at once.
int lockFile(const std::string &path, bool wait, FileLock &lock,
             const struct stat *known = nullptr);

} // namespace files
