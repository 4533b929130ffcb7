#pragma once

#include "filetask.h"

#include "engine/hazard.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

namespace cli {

/// The running totals of a batch: files done, failed and left alone for their hazards
/// (--strict), how many of those done were changed, left unchanged or would change, their bytes
/// on disk and their lengths (every line counted with CR LF), and the hazards of every file
/// read, by kind.
struct BatchTotals
{
    std::size_t done = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t wouldChange = 0;
    std::uint64_t bytesBefore = 0;
    std::uint64_t bytesAfter = 0;
    std::uint64_t lengthBefore = 0;
    std::uint64_t lengthAfter = 0;
    std::array<std::size_t, engine::kHazardKindCount> hazards{};
    /// What each rule did in the files done.
    engine::RunRecord record;

    void add(const FileOutcome &outcome);
};

/// The line closing a batch, with its line break: "3 files done, 1 failed, 3000 -> 2000
/// bytes, 33% saved, 1.25 s". The bytes are those on disk; the per cent is the run's
/// compression figure of the lengths, over the files done. With files skipped, ", 2 skipped"
/// follows the failed; with hazards, hazardCountsText() ends the line.
std::string summaryLine(const BatchTotals &totals, std::chrono::duration<double> elapsed);

/// The line closing a review of several files, with its line break: "2 files would change,
/// 3 unchanged, 1 failed", and hazardCountsText().
std::string reviewSummaryLine(const BatchTotals &totals);

/// The hazards of a batch, each kind found with its count in the order of HazardKind:
/// ", hazards: 2 doctype, 1 tag-not-p"; empty when there are none.
std::string hazardCountsText(const BatchTotals &totals);

/// The progress of a batch after `elapsed`: "12 of 2000 files, 34.5 MB/s, 0:07 left" (MB are
/// 10^6 bytes read, the time left is estimated from the files still to do; shown once a
/// file is done).
std::string progressText(std::size_t finished, std::size_t total, std::uint64_t bytesRead,
                         std::chrono::duration<double> elapsed);

/// Writes a batch's report lines to its error stream and, when `showsProgress`, keeps a
/// one-line progress below them, redrawn on a timer once the batch has run a second and
/// cleared before each report line and at the end.
class BatchReporter
{
public:
    /// Which line closes the batch: summaryLine or reviewSummaryLine.
    enum class Summary { Batch, Review };

    BatchReporter(std::ostream &err, std::size_t total, bool showsProgress,
                  Summary summary = Summary::Batch);
    ~BatchReporter();
    BatchReporter(const BatchReporter &) = delete;
    BatchReporter &operator=(const BatchReporter &) = delete;

    /// Counts the outcome and writes `line` (may be empty).
    void report(const FileOutcome &outcome, const std::string &line);

    /// Stops the progress, clears it and, for more than one file, writes the summary line.
    void finish();

    /// The totals of the outcomes reported; call it after finish().
    const BatchTotals &totals() const { return m_totals; }

private:
    using Clock = std::chrono::steady_clock;

    void redrawUntilFinished();
    void clearProgress();

    std::ostream &m_err;
    const std::size_t m_total;
    const Summary m_summary;
    const Clock::time_point m_start = Clock::now();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    BatchTotals m_totals;
    std::uint64_t m_bytesRead = 0;
    bool m_progressShown = false;
    bool m_finished = false;
    std::thread m_redraw;
};

} // namespace cli
