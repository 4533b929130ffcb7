/*
 * Saves a file through a strategy chosen for its target, and reports failures as error numbers.
 * startSave() picks between a rename and writing in place; PendingSave then drives the choice
 * through write(), finish(), the optional flushes and commit(). Two flags guard the order:
 * m_finished ends the writing, and m_done means that the save was committed, aborted, moved away
 * or never started. While m_done is false there is a strategy to call, which the methods rely on
 * when they use it without a null check.
 */
#include "atomicfile.h"

#include "filefault.h"
#include "filelock.h"
#include "placeat.h"
#include "readablefile.h"
#include "savestrategy.h"
#include "savetarget.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

std::unique_ptr<PendingSave::Strategy> startSave(const std::string &path,
                                                 ReadOnlyFolder readOnlyFolder, LinkAtEnd linkAtEnd,
                                                 const FileLock *lock, ExistingFile existing,
                                                 int &fault)
{
    if (existing == ExistingFile::NoneExpected) {
        const SaveTarget unlooked = unlookedNewFile(path);
        bool ownerRefused = false;
        auto linked = unlooked.name.empty() ? nullptr : startRename(unlooked, fault, ownerRefused);
        if (linked || fault != 0)
            return linked;
        // A name that names a folder, or a folder that makes no file without a name: the file is
        // looked for first, as any other.
    }
    SaveTarget target;
    // The lock's status and descriptor are used only when both conditions hold; otherwise the
    // calls below get a null pointer and -1.
    const bool locked = lock != nullptr && lock->held() && lock->namedItself();
    fault = findSaveTarget(path, target, linkAtEnd, locked ? &lock->status() : nullptr);
    if (fault != 0)
        return nullptr;
    if (!target.folderWritable) {
        // A new file needs a new name, and so does a rename over the old one.
        if (!target.exists || readOnlyFolder == ReadOnlyFolder::Refuse) {
            fault = EACCES;
            return nullptr;
        }
        // The second argument follows the folder: false here, where it takes no new file, and true
        // in the two later calls, where it is writable.
        return startInPlace(target, false, fault);
    }
    // Another link would keep the old text, and a rename would give the file a new inode.
    if (target.exists && target.status.st_nlink > 1)
        return startInPlace(target, true, fault);
    bool ownerRefused = false;
    auto renamed = startRename(target, fault, ownerRefused, locked ? lock->descriptor() : -1);
    // Only a refused owner leads on to writing in place. Any other outcome of the rename, a
    // strategy or a fault, is returned as it is.
    if (!ownerRefused)
        return renamed;
    return startInPlace(target, true, fault);
}

} // namespace

int confirmWritten(int fd)
{
    // With offset and length both 0 the range is the whole file. This waits for the data pages to
    // be written but flushes neither the metadata nor the drive's cache, so it promises less than
    // fdatasync().
    constexpr unsigned kWaitForAll =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (sync_file_range(fd, 0, 0, kWaitForAll) == 0)
        return 0;
    // These three errors mean that the call is not supported here, so fdatasync() takes over. Any
    // other, such as EIO, is a real write failure and must not be hidden by a second attempt that
    // may succeed.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    return fdatasync(fd) == 0 ? 0 : errno;
}

// A negative offset writes at the descriptor's own position, any other at that place in the file.
// Short writes are continued: if 4 of 10 bytes go out at offset 100, the next call writes the
// other 6 at 104.
int writeFully(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                           : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this, a call that writes nothing and reports no error would repeat forever.
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        if (offset >= 0)
            offset += written;
    }
    return 0;
}

PendingSave::PendingSave(const std::string &path, ReadOnlyFolder readOnlyFolder,
                         LinkAtEnd linkAtEnd, const FileLock *lock, ExistingFile existing)
{
    m_strategy = startSave(path, readOnlyFolder, linkAtEnd, lock, existing, m_fault);
    // A missing strategy without a fault becomes EIO, so that a save that could not start never
    // looks like a good one.
    if (m_fault == 0 && !m_strategy)
        m_fault = EIO;
    if (m_fault != 0)
        m_done = true;
}

PendingSave::~PendingSave()
{
    abort();
}

PendingSave::PendingSave(PendingSave &&other) noexcept
    : m_strategy(std::move(other.m_strategy)), m_fault(other.m_fault), m_finished(other.m_finished),
      m_done(other.m_done)
{
    // The moved-from save has lost its strategy; marked done, it does not call abort() through a
    // null pointer when it is destroyed.
    other.m_done = true;
}

PendingSave &PendingSave::operator=(PendingSave &&other) noexcept
{
    if (this != &other) {
        // The save held so far is given up before its strategy is replaced, as nothing could
        // commit it afterwards.
        abort();
        m_strategy = std::move(other.m_strategy);
        m_fault = other.m_fault;
        m_finished = other.m_finished;
        m_done = other.m_done;
        other.m_done = true;
    }
    return *this;
}

int PendingSave::fault() const
{
    return m_fault;
}

bool PendingSave::write(std::string_view piece)
{
    // A write refused after finish() sets no fault, so the save can still be committed.
    if (m_done || m_finished)
        return false;
    if (const int fault = m_strategy->write(piece); fault != 0) {
        m_fault = fault;
        abort();
    }
    return m_fault == 0;
}

bool PendingSave::secureBackup(bool flushFolder)
{
    // After finish() this does nothing and returns true; once the save is done it returns false.
    if (m_done || m_finished)
        return !m_done;
    if (const int fault = m_strategy->secureBackup(flushFolder); fault != 0) {
        m_fault = fault;
        abort();
        return false;
    }
    return true;
}

bool PendingSave::finish()
{
    if (m_done)
        return false;
    // Repeated calls succeed without reaching the strategy again, which lets syncData(),
    // confirmData() and commit() each begin with finish() in any combination.
    if (m_finished)
        return true;
    if (const int fault = m_strategy->finish(); fault != 0) {
        m_fault = fault;
        abort();
        return false;
    }
    m_finished = true;
    return true;
}

void PendingSave::expectBytes(std::uint64_t bytes)
{
    if (!m_done && !m_finished)
        m_strategy->expectBytes(bytes);
}

void PendingSave::keepStatus(mode_t mode, const timespec &modified)
{
    if (m_strategy)
        m_strategy->keepStatus(mode, modified);
}

void PendingSave::expectUnchanged(const std::string &path, const struct stat &read)
{
    if (m_strategy)
        m_strategy->expectUnchanged(path, read);
}

int PendingSave::Strategy::checkUnchanged() const
{
    // No watched path means that expectUnchanged() asked for nothing to be compared.
    if (m_watched.empty())
        return 0;
    struct stat now
    {
    };
    // The same file, of the same length, last written at the same moment.
    const PlaceAt place = placeAt(m_watched);
    // A failed lookup, as when the file has been deleted, counts as a change too. The flags of 0
    // make it follow a symbolic link to the file behind it.
    const bool same = fstatat(place.folder, place.name, &now, 0) == 0 &&
                      now.st_dev == m_read.st_dev && now.st_ino == m_read.st_ino &&
                      now.st_size == m_read.st_size &&
                      now.st_mtim.tv_sec == m_read.st_mtim.tv_sec &&
                      now.st_mtim.tv_nsec == m_read.st_mtim.tv_nsec;
    return same ? 0 : kChangedWhileOptimized;
}

int PendingSave::Strategy::applyKeptStatus(int fd) const
{
    if (!m_keeps)
        return 0;
    // The first entry is the access time, left alone by UTIME_OMIT; the second is the modification
    // time. A later write to the file would set that time anew, so this has to come after the last
    // one.
    const timespec times[2] = {{0, UTIME_OMIT}, m_keptTime};
    if (fchmod(fd, m_keptMode) != 0 || futimens(fd, times) != 0)
        return errno;
    return 0;
}

bool PendingSave::syncData()
{
    if (!finish())
        return false;
    if (const int fault = m_strategy->syncData(); fault != 0) {
        m_fault = fault;
        abort();
    }
    return m_fault == 0;
}

bool PendingSave::confirmData()
{
    if (!finish())
        return false;
    if (const int fault = m_strategy->confirmData(); fault != 0) {
        m_fault = fault;
        abort();
    }
    return m_fault == 0;
}

bool PendingSave::commit(CommitSync sync)
{
    if (!finish())
        return false;
    // Set before the strategy is called: whatever commit() returns, neither a second commit() nor
    // the destructor's abort() reaches the strategy after this.
    m_done = true;
    if (const int fault = m_strategy->commit(sync); fault != 0) {
        m_fault = fault;
        return false;
    }
    return true;
}

void PendingSave::abort()
{
    if (m_done)
        return;
    // Setting the flag first makes further calls return early, so the strategy is aborted at most
    // once.
    m_done = true;
    m_strategy->abort();
}

const std::string &PendingSave::folder() const
{
    // A static string, because the function returns a reference that must outlive the call.
    static const std::string none;
    return m_strategy ? m_strategy->folder() : none;
}

bool PendingSave::inPlace() const
{
    return m_strategy && m_strategy->inPlace();
}

const struct stat *PendingSave::replacedFile() const
{
    return m_strategy ? m_strategy->replacedFile() : nullptr;
}

PendingSave prepareSave(const std::string &path, std::string_view bytes,
                        ReadOnlyFolder readOnlyFolder)
{
    PendingSave save(path, readOnlyFolder);
    // A failed write has already aborted the save; the caller learns of it from fault() or from a
    // commit() that returns false.
    if (save.write(bytes))
        save.finish();
    return save;
}

int syncFolder(const std::string &folder)
{
    // An empty name stands for the current folder. Flushing the folder is what makes a rename in
    // it durable, since the names are kept there and not in the file.
    const int fd =
        openPlace(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Some file systems cannot flush a folder and say so; their renames are as durable as
    // they get.
    const int fault = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    // The value was taken before close(), which can overwrite errno.
    return fault;
}

bool writeFileAtomically(const std::string &path, std::string_view bytes, int *fault,
                         ReadOnlyFolder readOnlyFolder)
{
    // A run that rewrites the file holds its lock until its result is in place.
    FileLock lock;
    lockFile(path, true, lock);
    PendingSave save = prepareSave(path, bytes, readOnlyFolder);
    // This needs no check of the preparation: after a failed write or finish the save is done, so
    // commit() returns false and fault() still holds the earlier error.
    const bool committed = save.commit();
    if (fault != nullptr)
        *fault = save.fault();
    return committed;
}

} // namespace files
