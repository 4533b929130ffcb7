#pragma once

#include <string>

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
    void release() noexcept;

private:
    friend int lockFile(const std::string &path, bool wait, FileLock &lock);
    int m_fd = -1;
};

/// Takes the lock of the file that `path` names (links followed) into `lock`, waiting for
/// another holder to let go when `wait`. Returns 0 with the lock held; EWOULDBLOCK when
/// another holds it and `wait` is false; or the fault when the file cannot be opened, nothing
/// held. A missing file and one that is not a regular file return 0 with nothing held: there
/// is nothing to rewrite. The lock is of the file the path names once it is held, were the
/// file replaced by a rename meanwhile.
int lockFile(const std::string &path, bool wait, FileLock &lock);

} // namespace files
