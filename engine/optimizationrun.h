#pragma once

#include "runrecord.h"

#include "hazard.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class DocumentLines;
class WorkPool;
struct Options;

/// How a run spreads its work. Documents of `parallelFromBytes` bytes or more have their
/// lines worked out ahead on `pool`'s threads, with the same result.
struct RunTuning
{
    std::size_t parallelFromBytes = 256 * 1024;
    /// The pool to work on; null for the process's shared pool. One without helpers works
    /// nothing out ahead.
    WorkPool *pool = nullptr;
    /// The most bytes the document's lines may grow to; 0 for textSizeLimit() of what they
    /// hold. Fuzzing sets a smaller one to reach it quickly.
    std::uint64_t sizeLimit = 0;
    /// The record gets the line map.
    bool lineMap = false;
};

/// Called once per step of the line loop, before the line is handled, with the current number
/// of lines and the index of the line.
using RunProgress = std::function<void(int lineCount, int index)>;

/// What a run did to the document.
struct RunResult
{
    /// Length of every line followed by CR LF, before and after the run.
    std::uint64_t lengthBefore = 0;
    std::uint64_t lengthAfter = 0;
    /// Wall-clock time from the start of the line loop to the end of the run.
    std::chrono::system_clock::duration elapsed{};
    /// Whether the document's text differs from what it was before the run.
    bool changed = false;
    /// Where the rules changed what the page shows, by line.
    std::vector<Hazard> hazards;
    /// What each rule did: lengthBefore - lengthAfter is the sum of their bytes.
    RunRecord record;
};

/// One optimization run over the document: for each line removes it when blank (chkES), joins
/// the rest of a pending tag to the line above, applies the tag passes and the inline scanner
/// and trims the right end. With chkScroll off the result replaces the document's lines at
/// the end (working-copy mode); with it on every change is made in the document as it happens
/// (live mode).
///
/// `options` are worked into the run's rules once, when it starts.
/// Whoever hosts the run does its errands around the call: the desktop program writes the
/// undo snapshot before it and shows the summary after it.
RunResult optimizationRun(DocumentLines &document, const Options &options,
                          const RunProgress &progress = {}, const RunTuning &tuning = {});

} // namespace engine
