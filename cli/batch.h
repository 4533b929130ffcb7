#pragma once

#include "filetask.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {
struct Options;
}

namespace cli {

/// Called once for each task with its index and outcome.
using OutcomeReport = std::function<void(std::size_t index, const FileOutcome &outcome)>;

/// Processes every task, up to `jobs` at a time on worker threads, and returns true when all
/// succeeded. Results written to files are put in place in waves of a few hundred
/// (commitTogether), each file still replaced atomically and on disk before it is reported.
/// A file named several times (by path, link or hard link) to be rewritten in place is done
/// once, and each naming reported with that outcome. Other tasks on the same file run one
/// after another in their order, each committed before the next reads the file.
/// A file whose lock another run holds is left for later: this batch commits what it holds
/// and tries it again, until the other run lets go of it. `report` is called on the calling thread,
/// in task order, as soon as a task and all before it are done, so the reports are the same
/// whatever `jobs` is.
bool runBatch(const std::vector<FileTask> &tasks, const engine::Options &options, int jobs,
              StandardStreams streams, const OutcomeReport &report);

} // namespace cli
