#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace files {
class FileLock;
class PendingSave;
} // namespace files

namespace cli {

/// A save written in full and waiting to be put in place with others.
struct GroupedSave
{
    files::PendingSave *save = nullptr;
    /// Folders to flush besides the save's own: the parents of folders made for the file.
    std::vector<std::string> newEntriesIn;
    /// The path of the file the save replaces.
    std::string path;
    /// The file's lock, when held: let go once the file is in place. Its descriptor holds the
    /// replaced file too, whose blocks its close then frees with the others, on many threads.
    files::FileLock *lock = nullptr;
    /// 0 once the new content is in place and on disk, the fault otherwise.
    int fault = 0;
};

/// Puts many saves in place at the cost of a few flushes. The backups of the rewrites in place
/// are given their lasting names and their folders flushed once, and only then does each of
/// those files get its new content (PendingSave::finish). Their data is made durable first:
/// where many are on one file system, by flushing it as a whole (syncfs, which also waits for
/// what other programs wrote there) and then asking each file for its own writeback's fault;
/// otherwise by fdatasync on each, up to `threads` at a time. Then each save is committed
/// (renamed over its file) and every folder involved is flushed once. Each file ends with
/// either its old content or the new one; a save that fails is aborted and holds up none of
/// the others. Sets each save's fault.
void commitTogether(std::vector<GroupedSave> &saves, unsigned threads);

/// How many workers a batch may run and how many saves they may keep open at once, all waves
/// together, so that it never runs out of descriptors.
struct OpenBudget
{
    std::size_t saves = 1;
    unsigned jobs = 1;
    /// The new files each worker may make ahead (files::UnnamedFileStock), with room left.
    std::size_t madeAhead = 0;
};

/// The budget for `wanted` saves and `jobs` workers. The process's descriptor limit is raised
/// towards what they need (up to its hard limit) and the descriptor table grown to match: call
/// it once, before the workers start, as growing the table later makes every thread wait.
/// Where the limit is too low for them, fewer workers run (at least 1) and fewer saves are kept
/// open (at least 1, at most `wanted`).
OpenBudget openBudget(std::size_t wanted, unsigned jobs);

} // namespace cli
