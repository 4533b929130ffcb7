// The save that keeps the file's inode: the old bytes are overwritten, after a flushed backup
// copy beside the file when the folder allows one.
#include "interruptdeferral.h"
#include "savestrategy.h"
#include "savetarget.h"
#include "temporaryfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Copies `from`'s first `length` bytes over `to` from its start. Returns 0 or the fault.
int copyContent(int from, int to, off_t length)
{
    char buffer[1 << 16];
    for (off_t offset = 0; offset < length;) {
        const ssize_t got = pread(from, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO; // the file got shorter under us
        if (const int fault = writeFully(to, {buffer, static_cast<std::size_t>(got)}, offset))
            return fault;
        offset += got;
    }
    return 0;
}

int readAll(int fd, off_t length, std::string &content)
{
    content.resize(static_cast<std::size_t>(length));
    for (off_t offset = 0; offset < length;) {
        const ssize_t got =
            pread(fd, content.data() + offset, static_cast<std::size_t>(length - offset), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        offset += got;
    }
    return 0;
}

class InPlaceSave : public PendingSave::Strategy
{
public:
    InPlaceSave(const SaveTarget &target, int fd, off_t oldLength)
        : Strategy(target.folder), m_fd(fd), m_oldLength(oldLength)
    {}

    ~InPlaceSave() override
    {
        stopRewriting();
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_backupFd >= 0)
            ::close(m_backupFd);
    }

    // The old content goes to a new file beside the target, flushed with its folder entry
    // before the target's first byte changes.
    int makeBackup(const SaveTarget &target)
    {
        const int fd =
            createTemporaryFile(target.folder, target.name, ".bak", m_backup, m_registration);
        if (fd < 0)
            return errno;
        m_backupFd = fd;
        const struct stat &old = target.status;
        // The copy gets the owner where allowed but never set-user-ID or set-group-ID bits: a
        // copy of another user's program must not run with this process's rights.
        // Where the owner cannot be given, the copy stays this process's user's.
        [[maybe_unused]] const int ownerGiven = fchown(fd, old.st_uid, old.st_gid);
        int fault = copyContent(m_fd, fd, m_oldLength);
        if (fault == 0 && fchmod(fd, old.st_mode & 0777) != 0)
            fault = errno;
        if (fault == 0 && fsync(fd) != 0)
            fault = errno;
        if (fault == 0)
            fault = syncFolder(folder());
        return fault;
    }

    int holdOldContent() { return readAll(m_fd, m_oldLength, m_oldContent); }

    int write(std::string_view piece) override
    {
        if (const int fault = touch())
            return fault;
        const int fault = writeFully(m_fd, piece, m_length);
        if (fault == 0)
            m_length += static_cast<off_t>(piece.size());
        return fault;
    }

    int finish() override
    {
        if (const int fault = touch())
            return fault;
        if (ftruncate(m_fd, m_length) != 0)
            return errno;
        return applyKeptStatus(m_fd);
    }

    int syncData() override { return fdatasync(m_fd) == 0 ? 0 : errno; }
    int confirmData() override { return confirmWritten(m_fd); }

    int commit(CommitSync sync) override
    {
        int fault = sync.data ? syncData() : 0;
        if (fault != 0) {
            abort();
            return fault;
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fault = errno; // the new content was flushed: nothing to put back
        dropBackup();
        if (fault == 0 && sync.folder && !m_backup.empty())
            fault = syncFolder(folder());
        stopRewriting();
        return fault;
    }

    void abort() noexcept override
    {
        if (m_fd >= 0 && m_touched && putOldContentBack() != 0) {
            // The backup keeps the old text; it stays for the user to find.
            ::close(m_backupFd);
            m_backupFd = -1;
        } else {
            dropBackup();
        }
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        stopRewriting();
    }

    bool inPlace() const override { return true; }

private:
    // Before each change to the file. EINTR when an interrupt waits: the save is then
    // aborted, which puts the old content back.
    int touch()
    {
        if (m_touched)
            return interruptPending() ? EINTR : 0;
        if (!beginRewrite())
            return EINTR;
        // From now on the backup holds the only whole copy of the old text: an interrupt must
        // leave it.
        m_touched = true;
        m_rewriting = true;
        forgetTemporaryFile(m_registration);
        m_registration = -1;
        return 0;
    }

    // Last, as a waiting interrupt may end the program here.
    void stopRewriting() noexcept
    {
        if (!m_rewriting)
            return;
        m_rewriting = false;
        endRewrite();
    }

    int putOldContentBack() noexcept
    {
        int fault = m_backupFd >= 0 ? copyContent(m_backupFd, m_fd, m_oldLength)
                                    : writeFully(m_fd, m_oldContent, 0);
        if (fault == 0 && ftruncate(m_fd, m_oldLength) != 0)
            fault = errno;
        if (fault == 0 && fdatasync(m_fd) != 0)
            fault = errno;
        return fault;
    }

    void dropBackup() noexcept
    {
        if (m_backupFd >= 0)
            ::close(m_backupFd);
        m_backupFd = -1;
        if (!m_backup.empty())
            unlink(m_backup.c_str());
        forgetTemporaryFile(m_registration);
        m_registration = -1;
    }

    int m_fd;
    off_t m_oldLength;
    off_t m_length = 0;
    bool m_touched = false;
    bool m_rewriting = false;
    std::string m_backup;
    int m_backupFd = -1;
    int m_registration = -1;
    std::string m_oldContent;
};

} // namespace

std::unique_ptr<PendingSave::Strategy> startInPlace(const SaveTarget &target, bool withBackup,
                                                    int &fault)
{
    const int fd = ::open(target.path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        fault = errno;
        return nullptr;
    }
    struct stat opened
    {
    };
    if (fstat(fd, &opened) != 0 || opened.st_dev != target.status.st_dev ||
        opened.st_ino != target.status.st_ino) {
        fault = EAGAIN; // replaced since it was looked at
        ::close(fd);
        return nullptr;
    }
    auto save = std::make_unique<InPlaceSave>(target, fd, opened.st_size);
    fault = withBackup ? save->makeBackup(target) : save->holdOldContent();
    if (fault != 0) {
        save->abort();
        return nullptr;
    }
    return save;
}

} // namespace files
