#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace files {

class FileLock;

/// What a save may do when the file's folder admits no new names (a read-only folder holding
/// a writable file). A document is then rewritten in place; the settings file is refused.
enum class ReadOnlyFolder { Refuse, RewriteInPlace };

/// Whether a save follows a symbolic link at the end of its path, to write the file it leads
/// to, or refuses it (ELOOP): a file found by a walk is written where it was found.
enum class LinkAtEnd { Follow, Refuse };

/// What a save may take for granted about its file before it looks. With NoneExpected, the
/// caller knows that no file had the name a moment ago (it is in a folder that this run has
/// just made itself): the save asks nothing of the file system before it writes, and its new
/// file gets the name at the commit by a link, which never replaces one. A file that another
/// program has made there since is then saved over as PendingSave saves over any file it
/// finds, as it is when one appears where the save found none.
enum class ExistingFile { LookFirst, NoneExpected };

/// How commit() makes the new content durable.
struct CommitSync
{
    /// Flush the new content's data first; off when the caller has already done so for many
    /// files at once (syncfs and confirmData(), or syncData() on each).
    bool data = true;
    /// Flush the folder after the rename; off when the caller flushes each folder once
    /// (syncFolder) after committing a group of files.
    bool folder = true;
};

/// A save in two phases, so that a batch can write many files and then make them durable
/// together. The new content is written beside the file, in a temporary file in the same
/// folder that commit() renames over it: a failure at any step leaves the old file whole.
/// The new file gets the old one's owner, group, permission bits and extended attributes (its
/// ACL, user.* and the others), so its group's rights never widen.
///
/// A file whose identity a rename would lose is rewritten in place instead: one with several
/// hard links, one whose owner, group or extended attributes this process cannot give a new
/// file, and (with
/// ReadOnlyFolder::RewriteInPlace) a file in a read-only folder. Its new content is held in
/// memory until finish(). Before its first byte changes, a backup copy of its old content is
/// written, flushed, given its lasting name (backupPathFor) and its folder flushed; the new
/// content then goes over the old at once. The backup is removed once the new content is on
/// disk, and a failed write copies the old content back; after a crash the backup is there for
/// restoreInterruptedRewrite. In a read-only folder no backup can be made: that rewrite is not
/// atomic, and the old content is only held in memory to put back after a failed write.
/// A program that defers its interrupts (interruptdeferral.h) has a rewrite in place stop at
/// its next write and put the old content back before it ends.
///
/// A file that another program makes where the save found none is saved over at the commit
/// as a file found there at the start would be, its owner, mode and attributes kept.
///
/// Every temporary and backup file is registered for removeTemporaryFiles() while removing it
/// loses nothing. Destroying a save that was not committed aborts it.
class PendingSave
{
public:
    /// Starts replacing the file at `path`; see findSaveTarget for the links and files that are
    /// refused. Check failed() before writing.
    /// `lock`, when given and held on the file that `path` names itself (FileLock::namedItself),
    /// stands for the save's own look at the file: its status and descriptor are taken rather
    /// than asked again. Give it only while the file is as the lock found it. See ExistingFile
    /// for `existing`.
    explicit PendingSave(const std::string &path,
                         ReadOnlyFolder readOnlyFolder = ReadOnlyFolder::RewriteInPlace,
                         LinkAtEnd linkAtEnd = LinkAtEnd::Follow, const FileLock *lock = nullptr,
                         ExistingFile existing = ExistingFile::LookFirst);
    ~PendingSave();
    PendingSave(PendingSave &&) noexcept;
    PendingSave &operator=(PendingSave &&) noexcept;

    /// True once any step has failed; fault() says why (an errno value or kNotRegularFile).
    bool failed() const { return fault() != 0; }
    int fault() const;

    /// Appends `piece` to the new content. Nothing is flushed. False when it fails.
    bool write(std::string_view piece);

    /// Before the first write: the new content will hold about `bytes`. A large file's room is
    /// then reserved on disk at once, rather than found piece by piece as the content is
    /// handed to the disk; what is left past the content's end is given back when it ends.
    void expectBytes(std::uint64_t bytes);

    /// For a rewrite in place: gives the flushed backup of the old content its lasting name
    /// beside the file, and flushes the folder unless `flushFolder` is off (the caller then
    /// flushes it with syncFolder before finish(), once for many files). Nothing for a save
    /// by rename. Called by finish() when not called before.
    bool secureBackup(bool flushFolder = true);

    /// Ends the content: the file's length and permission bits take their final values. A
    /// rewrite in place writes the new content over the old here, at once, after
    /// secureBackup(). Called by commit() when not called before; call it before syncing from
    /// outside.
    bool finish();

    /// Gives the new content the permission bits `mode` and the modification time `modified`
    /// when it is finished, in place of those the save would give it: for a copy of another
    /// file, which keeps its source's. Call it before finish().
    void keepStatus(mode_t mode, const timespec &modified);

    /// Has the save check, before the file's first change (in place) or the rename, that the
    /// file at `path` is still the one `read` describes, as it was read; when it is not (another
    /// program wrote or replaced it), the save fails with kChangedWhileOptimized and the file
    /// keeps what the other program wrote.
    void expectUnchanged(const std::string &path, const struct stat &read);

    /// Flushes the new content's data to disk (fdatasync); may run on many saves in parallel.
    bool syncData();

    /// In place of syncData() once the whole file system was flushed (syncfs) after the content
    /// was written: waits for the content's writeback and tells whether it failed, without
    /// flushing the disk again. False with the fault set; the save is then aborted.
    bool confirmData();

    /// Puts the new content in the file's place: finish(), the data flushed unless
    /// `sync.data` is off, the rename (or, in place, the backup removed), the folder flushed
    /// unless `sync.folder` is off. False when any step fails; the old file is then whole.
    bool commit(CommitSync sync = {});

    /// Drops the new content: the temporary file is removed, or the old content written back.
    void abort();

    /// The folder to flush with syncFolder when commit ran with `sync.folder` off: empty or
    /// ending with '/'.
    const std::string &folder() const;

    /// True when the file is rewritten in place rather than replaced by a rename.
    bool inPlace() const;

    /// The status of the file that the rename replaces, as the save found it; null for a
    /// rewrite in place and for a file that was not there.
    const struct stat *replacedFile() const;

    class Strategy;

private:
    std::unique_ptr<Strategy> m_strategy;
    int m_fault = 0;
    bool m_finished = false;
    bool m_done = false;
};

/// The new content `bytes` written in full and finished, not yet flushed nor committed.
PendingSave prepareSave(const std::string &path, std::string_view bytes,
                        ReadOnlyFolder readOnlyFolder = ReadOnlyFolder::RewriteInPlace);

/// Flushes a folder's entries (fsync) so that renames in it survive a crash; `folder` is empty
/// (the current folder) or ends with '/'. Returns 0 or the fault.
int syncFolder(const std::string &folder);

/// Replaces the file at `path` by `bytes` in one call: PendingSave, write, commit, holding the
/// file's lock (lockFile) throughout, waited for when a run holds it. Returns false when any
/// step fails, with the fault in `*fault` when given.
bool writeFileAtomically(const std::string &path, std::string_view bytes, int *fault = nullptr,
                         ReadOnlyFolder readOnlyFolder = ReadOnlyFolder::RewriteInPlace);

} // namespace files
