#pragma once

#include <cstddef>

namespace engine {

class DocumentLines;
class OptionSet;
class RunHost;

/// One optimization run over the document: writes the undo snapshot through the host (a
/// failure turns the undo command off and propagates before anything changes), then for each
/// line removes it when blank (chkES), joins the rest of a pending tag to the line above,
/// applies the tag passes and the inline scanner and trims the right end. With chkScroll off
/// the result replaces the document's lines at the end (working-copy mode); with it on every
/// change is made in the document as it happens (live mode). Progress and the summary go to
/// the host's status line.
///
/// The options are read once, when the run starts: nothing can change them while it runs.
/// Documents of `parallelFromBytes` bytes or more have their lines worked out ahead on
/// `threads` threads (0: one per processor), with the same result.
struct RunTuning
{
    std::size_t parallelFromBytes = 256 * 1024;
    unsigned threads = 0;
};

void optimizationRun(DocumentLines &document, const OptionSet &options, RunHost &host,
                     const RunTuning &tuning = {});

} // namespace engine
