#pragma once

#include "hazard.h"
#include "runrecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct Options;
class OutputSink;
class WorkPool;

struct FlatRunTuning
{
    /// Texts of this many bytes or more have their lines worked out ahead on the pool.
    std::size_t parallelFromBytes = 256 * 1024;
    /// The pool to work on; null for the process's shared pool.
    WorkPool *pool = nullptr;
    /// The bytes of input in one piece of work handed to the pool.
    std::size_t chunkBytes = 64 * 1024;
    /// At least this many bytes of input between the points from which the run can take the
    /// rest of a chunk worked out ahead, once it has taken lines of the chunk itself.
    std::size_t syncSpacing = 1024;
    /// The output goes to the sink in pieces of about this many bytes.
    std::size_t pieceBytes = 1 << 20;
    /// The most bytes the text's lines may grow to; 0 for textSizeLimit() of what they hold.
    /// Fuzzing sets a smaller one to reach it quickly.
    std::uint64_t sizeLimit = 0;
    /// The record gets the line map. Its lines are then all stepped through by the run.
    bool lineMap = false;
};

struct FlatRunResult
{
    /// Length of the text before and after the run, every line counted with CR LF.
    std::uint64_t lengthBefore = 0;
    std::uint64_t lengthAfter = 0;
    /// Where the rules changed what the page shows, by line.
    std::vector<Hazard> hazards;
    /// What each rule did: lengthBefore - lengthAfter is the sum of their bytes.
    RunRecord record;
};

/// One optimization run over the document whose text is `bytes`, held as one buffer and never
/// split into a list of lines: the sink receives exactly the text that a save writes after
/// loading those bytes into a document and running optimizationRun() on it with `options`,
/// in either mode. The output is streamed as it is worked out; only the lines that a tag
/// continued further down may still change are held back.
FlatRunResult flatOptimizationRun(std::string_view bytes, const Options &options, OutputSink &sink,
                                  const FlatRunTuning &tuning = {});

} // namespace engine
