// The atomic save: a temporary file beside the target, renamed over it. The file is made
// without a name (O_TMPFILE) where the file system allows, so that a killed program leaves
// nothing behind; once complete it is linked under the target's own name when there is no
// file yet (one change to the folder rather than two, which matters when many threads make
// files in one folder), or under a temporary name just before the rename over the old file.
// A link never replaces a name: a file made there meanwhile is found, not overwritten blindly.
#include "extendedattributes.h"
#include "filefault.h"
#include "interruptdeferral.h"
#include "placeat.h"
#include "savestrategy.h"
#include "savetarget.h"
#include "temporaryfiles.h"

#include "engine/workpool.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// The process's umask, read once while the program starts and has a single thread: umask()
// can only be read by setting it, and a file that another thread created meanwhile would get
// the wrong mode.
const mode_t kUmaskAtStart = [] {
    const mode_t old = umask(0);
    umask(old);
    return old;
}();

constexpr off_t kWritebackBytes = 4 << 20;

// From this size on the room for the content is reserved ahead (expectBytes): one call finds
// the space that the writeback would otherwise find a few megabytes at a time.
constexpr std::uint64_t kReservedFromBytes = 1 << 20;

class RenameSave : public PendingSave::Strategy
{
public:
    /// `temporary` is empty for a file without a name.
    /// `madeWithMode`: the file was created with `mode` asked for, which it then has unless the
    /// folder's default ACL made it other.
    RenameSave(const SaveTarget &target, int fd, std::string temporary, int registration,
               mode_t mode, bool madeWithMode, ExtendedAttributes keptAfterWrite)
        : Strategy(target.folder), m_target(target.path), m_name(target.name),
          m_temporary(std::move(temporary)), m_fd(fd), m_registration(registration), m_mode(mode),
          m_madeWithMode(madeWithMode), m_keptAfterWrite(std::move(keptAfterWrite)),
          m_replaces(target.exists), m_replacedInode(target.status.st_ino),
          m_replaced(target.status)
    {}

    // Every few megabytes the data written so far is handed to the disk, which writes it
    // while the content goes on: the flush at the commit then has little left to wait for.
    // While an interrupt waits for a rewrite in place to end, this save stops too, so that a
    // batch soon reaches the end of that rewrite.
    int write(std::string_view piece) override
    {
        if (interruptPending())
            return EINTR;
        if (const int fault = writeFully(m_fd, piece))
            return fault;
        m_written += static_cast<off_t>(piece.size());
        if (m_written - m_handedToDisk >= kWritebackBytes) {
            // On the pool: starting the disk's writes takes a while, which the content need
            // not wait for. The last hand-over ends first, so one is under way at a time.
            m_handing.reset();
            m_handing.emplace(
                [fd = m_fd, from = m_handedToDisk, bytes = m_written - m_handedToDisk] {
                    sync_file_range(fd, from, bytes, SYNC_FILE_RANGE_WRITE);
                });
            m_handedToDisk = m_written;
        }
        return 0;
    }

    // Room kept past the end, when the content is shorter, is given back in finish(). A file
    // system that cannot reserve room finds it as the content comes.
    void expectBytes(std::uint64_t bytes) override
    {
        if (m_written != 0 || bytes < kReservedFromBytes)
            return;
        if (fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0 ||
            errno == ENOSPC)
            m_reserved = static_cast<off_t>(bytes);
    }

    // After the content, because a write by a process without CAP_FSETID clears the set-user-ID
    // and set-group-ID bits, and a file's capabilities.
    int finish() override
    {
        m_handing.reset();
        if (m_reserved > m_written && ftruncate(m_fd, m_written) != 0)
            return errno;
        if (const int fault = giveMode())
            return fault;
        if (const int fault = giveBackAfterWrite(m_fd, m_keptAfterWrite))
            return fault;
        return applyKeptStatus(m_fd);
    }

    int syncData() override { return fdatasync(m_fd) == 0 ? 0 : errno; }
    int confirmData() override { return confirmWritten(m_fd); }

    int commit(CommitSync sync) override
    {
        int fault = sync.data ? syncData() : 0;
        if (fault == 0)
            fault = checkUnchanged();
        if (fault == 0 && m_temporary.empty())
            fault = linkUnnamed();
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && fault == 0)
            fault = errno;
        if (fault == 0 && !m_linked && !m_savedOverFound && renamePlace(m_temporary, m_target) != 0)
            fault = errno;
        if (fault != 0) {
            if (m_linked)
                unlinkPlace(m_target); // there was no file before
            abort();
            return fault;
        }
        forgetTemporaryFile(m_registration);
        m_registration = -1;
        return sync.folder ? syncFolder(folder()) : 0;
    }

    void abort() noexcept override
    {
        m_handing.reset(); // it uses the descriptor
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temporary.empty())
            unlinkPlace(m_temporary);
        forgetTemporaryFile(m_registration);
        m_registration = -1;
    }

    bool inPlace() const override { return false; }
    const struct stat *replacedFile() const override { return m_replaces ? &m_replaced : nullptr; }

private:
    // A file made with its mode is looked at rather than changed, which costs less: only a
    // folder's default ACL, which sets the mode in place of the umask, leaves it to be set.
    int giveMode() const
    {
        struct stat made
        {
        };
        if (m_madeWithMode && fstat(m_fd, &made) == 0 && (made.st_mode & 07777) == m_mode)
            return 0;
        return fchmod(m_fd, m_mode) == 0 ? 0 : errno;
    }

    // Gives the file without a name the target's name when there was no file, or else a
    // temporary name that the rename then puts over the old file.
    int linkUnnamed()
    {
        if (m_replaces)
            return linkAsReplacement(m_fd, folder(), m_name, m_replacedInode, m_temporary,
                                     m_registration);
        int fault = linkUnnamedFile(m_fd, m_target);
        m_linked = fault == 0;
        if (fault == EEXIST) {
            fault = saveOverFound();
            m_savedOverFound = fault == 0;
        }
        return fault;
    }

    // Another program has made the file since the save found none there, or since the caller
    // knew there was none (SaveTarget::looked): the content goes to that file as a save that
    // had found it there writes it, its owner, mode and attributes kept, never by a rename
    // that ignores them. Flushed and in place once this returns 0.
    int saveOverFound()
    {
        PendingSave found(m_target);
        passKeptStatus(found);
        char buffer[1 << 16];
        for (off_t at = 0;;) {
            const ssize_t got = pread(m_fd, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return errno;
            if (got == 0)
                break;
            if (!found.write(std::string_view(buffer, static_cast<std::size_t>(got))))
                return found.fault();
            at += got;
        }
        found.commit();
        return found.fault();
    }

    std::string m_target;
    std::string m_name;
    std::string m_temporary;
    int m_fd;
    int m_registration;
    mode_t m_mode;
    bool m_madeWithMode;
    ExtendedAttributes m_keptAfterWrite;
    off_t m_written = 0;
    off_t m_handedToDisk = 0;
    off_t m_reserved = 0;                            // bytes of room reserved ahead (expectBytes)
    std::optional<engine::BackgroundWork> m_handing; // the data handed to the disk last
    bool m_replaces;                                 // a file was there when the save started
    ino_t m_replacedInode;                           // and its inode
    struct stat m_replaced;                          // and its status
    bool m_linked = false;                           // the file without a name now has the target's
    bool m_savedOverFound = false; // its content went to a file found at the commit
};

} // namespace

std::unique_ptr<PendingSave::Strategy> startRename(const SaveTarget &target, int &fault,
                                                   bool &ownerRefused, int targetFd)
{
    ownerRefused = false;
    std::string temporary;
    int registration = -1;
    // Nothing to delete after an interrupt: a file without a name goes with the program.
    // File systems without O_TMPFILE get a named temporary file. A new file without a name is
    // made with the mode it is to have, as no other user can open it before it is linked; a
    // named one, and one that replaces a file, get theirs once written.
    const mode_t newFileMode = 0666 & ~kUmaskAtStart;
    int fd = createUnnamedFile(target.folder, target.exists ? 0600 : newFileMode);
    const bool madeWithMode = fd >= 0 && !target.exists;
    if (fd < 0 && !target.looked) {
        fault = 0;
        return nullptr;
    }
    if (fd < 0)
        fd = createTemporaryFile(target.folder, target.name, "", temporary, registration);
    if (fd < 0) {
        fault = errno;
        return nullptr;
    }
    mode_t mode = newFileMode;
    ExtendedAttributes keptAfterWrite;
    struct stat created
    {
    };
    if (target.exists) {
        const struct stat &old = target.status;
        mode = old.st_mode & 07777;
        if (fstat(fd, &created) != 0 ||
            ((created.st_uid != old.st_uid || created.st_gid != old.st_gid) &&
             fchown(fd, old.st_uid, old.st_gid) != 0)) {
            ownerRefused = true;
        }
        // The ACL, and every other attribute, goes with the new file; one that cannot be
        // reproduced means the file is rewritten in place, as for an owner.
        if (!ownerRefused && copyExtendedAttributes(target.path, fd, keptAfterWrite, targetFd) != 0)
            ownerRefused = true;
        if (ownerRefused) {
            ::close(fd);
            unlinkPlace(temporary);
            forgetTemporaryFile(registration);
            fault = 0;
            return nullptr;
        }
    }
    fault = 0;
    return std::make_unique<RenameSave>(target, fd, std::move(temporary), registration, mode,
                                        madeWithMode, std::move(keptAfterWrite));
}

} // namespace files
