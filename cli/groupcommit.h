#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class PendingSave;
}

namespace cli {

/// A save written in full and waiting to be put in place with others.
struct GroupedSave
{
    engine::PendingSave *save = nullptr;
    /// Folders to flush besides the save's own: the parents of folders made for the file.
    std::vector<std::string> newEntriesIn;
    /// 0 once the new content is in place and on disk, the fault otherwise.
    int fault = 0;
};

/// Puts many saves in place at the cost of a few flushes: the saves' data is flushed in
/// parallel on up to `threads` threads (fdatasync each, rather than one syncfs, which would
/// wait for every other program's writes on the file system and could not tell which file
/// failed), then each save is committed (renamed over its file), then every folder involved
/// is flushed once. Each file still ends with either its old content or the new one; a save
/// that fails is aborted and holds up none of the others. Sets each save's fault.
void commitTogether(std::vector<GroupedSave> &saves, unsigned threads);

/// How many saves a batch of `jobs` workers may keep open at once, all waves together, so that
/// it never runs out of descriptors. The process's descriptor limit is raised towards what
/// `wanted` saves need (up to its hard limit) and the descriptor table grown to match: call it
/// once, before the workers start, as growing the table later makes every thread wait. At
/// least 1, at most `wanted`.
std::size_t openSavesAllowed(std::size_t wanted, unsigned jobs);

} // namespace cli
