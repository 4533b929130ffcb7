#pragma once

#include "atomicfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <time.h>

namespace files {

struct SaveTarget;

/// One way of bringing new content into a file. Each step returns 0 or the fault; after a
/// fault the owner calls abort(), which leaves the old content whole.
class PendingSave::Strategy
{
public:
    virtual ~Strategy() = default;
    virtual int write(std::string_view piece) = 0;
    virtual void expectBytes(std::uint64_t /*bytes*/) {}
    virtual int secureBackup(bool /*flushFolder*/) { return 0; }
    virtual int finish() = 0;
    virtual int syncData() = 0;
    virtual int confirmData() = 0;
    virtual int commit(CommitSync sync) = 0;
    virtual void abort() noexcept = 0;
    virtual bool inPlace() const = 0;
    /// See PendingSave::replacedFile.
    virtual const struct stat *replacedFile() const { return nullptr; }

    const std::string &folder() const { return m_folder; }

    /// See PendingSave::keepStatus.
    void keepStatus(mode_t mode, const timespec &modified)
    {
        m_keptMode = mode;
        m_keptTime = modified;
        m_keeps = true;
    }

    /// Gives `save` the status asked for with keepStatus(), if any.
    void passKeptStatus(PendingSave &save) const
    {
        if (m_keeps)
            save.keepStatus(m_keptMode, m_keptTime);
    }

    /// See PendingSave::expectUnchanged.
    void expectUnchanged(const std::string &path, const struct stat &read)
    {
        m_watched = path;
        m_read = read;
    }

protected:
    explicit Strategy(std::string folder) : m_folder(std::move(folder)) {}

    /// Before the file's first change: kChangedWhileOptimized when the file watched with
    /// expectUnchanged() is no longer as it was read, else 0.
    int checkUnchanged() const;

    /// At the end of finish(): gives `fd` the permission bits and modification time asked for
    /// with keepStatus(), if any. Returns 0 or the fault.
    int applyKeptStatus(int fd) const;

private:
    std::string m_folder;
    bool m_keeps = false;
    mode_t m_keptMode = 0;
    timespec m_keptTime{};
    std::string m_watched;
    struct stat m_read
    {
    };
};

/// Writes the new content to a temporary file beside the target and renames it over the
/// target. When the target exists the temporary file gets its owner, group and extended
/// attributes (its ACL included) first; when that is not allowed, sets `ownerRefused` and
/// returns nothing (fault 0), so that the caller rewrites in place instead. `targetFd`, when not
/// -1, is the target open for reading, through which its attributes are read. A target not
/// looked at (SaveTarget::looked) gets a file without a name or nothing (fault 0), for the
/// caller to look first: only a link gives the name without replacing a file made meanwhile.
std::unique_ptr<PendingSave::Strategy> startRename(const SaveTarget &target, int &fault,
                                                   bool &ownerRefused, int targetFd = -1);

/// Rewrites the target's own bytes, after a flushed backup copy beside it when `withBackup`.
std::unique_ptr<PendingSave::Strategy> startInPlace(const SaveTarget &target, bool withBackup,
                                                    int &fault);

/// Writes all of `bytes` at `offset` (pwrite) or at the current position when `offset` is
/// negative. Returns 0 or the fault.
int writeFully(int fd, std::string_view bytes, off_t offset = -1);

/// Copies `from`'s first `length` bytes over `to` from its start (pread, pwrite). Returns 0 or
/// the fault; EIO when `from` holds fewer bytes.
int copyContent(int from, int to, off_t length);

/// Waits for the writeback of `fd`'s data to end and returns its fault, if any, since `fd` was
/// opened, without flushing the disk (sync_file_range); fdatasync where that is not supported.
int confirmWritten(int fd);

} // namespace files
