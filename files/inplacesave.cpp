// The save that keeps the file's inode: the new content is gathered in memory while the run
// writes it, and put over the old bytes in one go at finish(), after a backup copy beside the
// file has been flushed under its lasting name, when the folder allows one. A crash between
// the two leaves the backup, which the next reader puts back (restoreInterruptedRewrite).
#include "interruptdeferral.h"
#include "placeat.h"
#include "savestrategy.h"
#include "savetarget.h"
#include "temporaryfiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// The new content goes over the file in pieces this large, so that a waiting interrupt stops
// a long rewrite soon.
constexpr std::size_t kRewritePiece = 1 << 20;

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

    // The old content goes to a new file beside the target, without a name where the file
    // system allows, and is flushed; securingBackup() names it before the target changes.
    int makeBackup(const SaveTarget &target)
    {
        m_backup = backupPathFor(target.folder, target.name, target.status.st_ino);
        int fd = createUnnamedFile(target.folder);
        if (fd < 0)
            fd = createTemporaryFile(target.folder, target.name, ".bak", m_temporary,
                                     m_registration);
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
        return fault;
    }

    int holdOldContent() { return readAll(m_fd, m_oldLength, m_oldContent); }

    int write(std::string_view piece) override
    {
        if (interruptPending())
            return EINTR;
        m_content.append(piece);
        return 0;
    }

    // The rewrite begins here, for an interrupt: from the moment the backup has its lasting
    // name, the program ends only once this save has put the file back or committed it, so
    // that nothing is left for the next run to put back.
    int secureBackup(bool flushFolder) override
    {
        if (m_backupFd < 0 || m_backupNamed)
            return 0;
        if (const int fault = checkUnchanged())
            return fault;
        if (const int fault = beginRewriting())
            return fault;
        int fault = nameBackup();
        if (fault == 0 && flushFolder)
            fault = syncFolder(folder());
        return fault;
    }

    // The backup is named and on disk: the new content goes over the old at once.
    int finish() override
    {
        if (const int fault = secureBackup(true))
            return fault;
        if (const int fault = m_backupNamed ? 0 : checkUnchanged())
            return fault;
        if (const int fault = beginRewriting())
            return fault;
        // From now on the backup holds the only whole copy of the old text: an interrupt must
        // leave it.
        m_touched = true;
        for (std::size_t offset = 0; offset < m_content.size(); offset += kRewritePiece) {
            if (interruptPending())
                return EINTR;
            const std::size_t size = std::min(kRewritePiece, m_content.size() - offset);
            if (const int fault = writeFully(m_fd, std::string_view(m_content).substr(offset, size),
                                             static_cast<off_t>(offset)))
                return fault;
        }
        if (ftruncate(m_fd, static_cast<off_t>(m_content.size())) != 0)
            return errno;
        std::string().swap(m_content);
        return applyKeptStatus(m_fd);
    }

    int syncData() override { return fdatasync(m_fd) == 0 ? 0 : errno; }
    int confirmData() override { return confirmWritten(m_fd); }

    // An interrupt that comes before the new content is on disk puts the old content back,
    // as it leaves every file renamed by a save its old content.
    int commit(CommitSync sync) override
    {
        int fault = interruptPending() ? EINTR : 0;
        if (fault == 0 && sync.data)
            fault = syncData();
        if (fault == 0 && interruptPending())
            fault = EINTR;
        if (fault != 0) {
            abort();
            return fault;
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fault = errno; // the new content was flushed: nothing to put back
        const bool hadBackup = m_backupNamed;
        dropBackup();
        if (fault == 0 && sync.folder && hadBackup)
            fault = syncFolder(folder());
        stopRewriting();
        return fault;
    }

    void abort() noexcept override
    {
        if (m_fd >= 0 && m_touched && putOldContentBack() != 0) {
            // The backup keeps the old text; it stays, under its lasting name, for the user and
            // the next run to find.
            if (m_backupFd >= 0 && !m_backupNamed)
                nameBackup();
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
    // Gives the backup its lasting name. One left by a rewrite that was cut short, and not put
    // back, is replaced: this file is whole now, and its text is what the backup must keep.
    int nameBackup() noexcept
    {
        const auto place = [&] {
            if (m_temporary.empty())
                return linkUnnamedFile(m_backupFd, m_backup);
            return renamePlace(m_temporary, m_backup) == 0 ? 0 : errno;
        };
        int fault = place();
        if (fault == EEXIST && unlinkPlace(m_backup) == 0)
            fault = place();
        if (fault != 0)
            return fault;
        m_backupNamed = true;
        m_temporary.clear();
        forgetTemporaryFile(m_registration);
        m_registration = -1;
        return 0;
    }

    // EINTR, and nothing may be changed, when an interrupt waits.
    int beginRewriting() noexcept
    {
        if (m_rewriting)
            return interruptPending() ? EINTR : 0;
        if (!beginRewrite())
            return EINTR;
        m_rewriting = true;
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
        if (m_backupNamed)
            unlinkPlace(m_backup);
        m_backupNamed = false;
        if (!m_temporary.empty())
            unlinkPlace(m_temporary);
        m_temporary.clear();
        forgetTemporaryFile(m_registration);
        m_registration = -1;
    }

    int m_fd;
    off_t m_oldLength;
    std::string m_content;
    bool m_touched = false;
    bool m_rewriting = false;
    std::string m_backup;    // its lasting name
    std::string m_temporary; // its name until then, where it could not be made without one
    bool m_backupNamed = false;
    int m_backupFd = -1;
    int m_registration = -1;
    std::string m_oldContent;
};

} // namespace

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

std::unique_ptr<PendingSave::Strategy> startInPlace(const SaveTarget &target, bool withBackup,
                                                    int &fault)
{
    const int fd = openPlace(target.path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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
