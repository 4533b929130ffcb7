/*
 * Adds up the outcomes of a batch and writes its report lines, a self-redrawing progress line and
 * a closing summary to one error stream. Each reported outcome goes into the totals, from which
 * both the progress and the summary are worded. With progress on, a second thread redraws it, so
 * one mutex guards the totals, the flags and the stream while that thread runs. Finishing stops
 * and joins the thread first, then writes the summary.
 */
#include "batchreport.h"

#include "engine/compressionfigure.h"

#include <cstdio>
#include <ostream>

namespace cli {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
// Carriage return to the first column, then the terminal sequence that erases to the end of the
// line.
constexpr std::string_view kClearLine = "\r\033[K";

// Text beyond 127 characters is cut off, so this suits short figures only.
std::string formatted(const char *format, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string clockText(double seconds)
{
    // Rounded before the form is chosen: 3599.6 becomes 3600 and reads "1:00:00", not "60:00".
    const auto whole = static_cast<long long>(seconds + 0.5);
    if (whole >= 3600)
        return formatted("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return formatted("%lld:%02lld", whole / 60, whole % 60);
}

} // namespace

// Raises exactly one of failed, skipped and done per outcome, so their sum is the number of files
// reported. A failed file adds nothing else; a skipped one still adds its hazards, but no sizes.
void BatchTotals::add(const FileOutcome &outcome)
{
    if (!outcome.succeeded) {
        ++failed;
        return;
    }
    for (const engine::Hazard &hazard : outcome.hazards)
        ++hazards[static_cast<std::size_t>(hazard.kind)];
    if (outcome.status == OutcomeStatus::Skipped) {
        ++skipped;
        return;
    }
    ++done;
    if (outcome.copy)
        return; // copied, not optimized: no figure of the run's
    changed += outcome.status == OutcomeStatus::Changed;
    unchanged += outcome.status == OutcomeStatus::Unchanged;
    wouldChange += outcome.status == OutcomeStatus::WouldChange;
    bytesBefore += outcome.bytesBefore;
    bytesAfter += outcome.bytesAfter;
    lengthBefore += outcome.lengthBefore;
    lengthAfter += outcome.lengthAfter;
    record.add(outcome.record);
}

std::string summaryLine(const BatchTotals &totals, std::chrono::duration<double> elapsed)
{
    return std::to_string(totals.done) + (totals.done == 1 ? " file" : " files") + " done, " +
           std::to_string(totals.failed) + " failed, " +
           (totals.skipped > 0 ? std::to_string(totals.skipped) + " skipped, " : "") +
           std::to_string(totals.bytesBefore) + " -> " + std::to_string(totals.bytesAfter) +
           " bytes, " +
           std::to_string(engine::compressionFigure(totals.lengthBefore, totals.lengthAfter)) +
           "% saved, " + formatted("%.2f", elapsed.count()) + " s" + hazardCountsText(totals) +
           "\n";
}

std::string hazardCountsText(const BatchTotals &totals)
{
    std::string text;
    for (std::size_t kind = 0; kind < engine::kHazardKindCount; ++kind) {
        if (totals.hazards[kind] == 0)
            continue;
        // The text is still empty only at the first kind found, which therefore brings the
        // heading.
        text += (text.empty() ? ", hazards: " : ", ") + std::to_string(totals.hazards[kind]) + " " +
                std::string(engine::kHazardInfo[kind].name);
    }
    return text;
}

std::string reviewSummaryLine(const BatchTotals &totals)
{
    return std::to_string(totals.wouldChange) + (totals.wouldChange == 1 ? " file" : " files") +
           " would change, " + std::to_string(totals.unchanged) + " unchanged, " +
           std::to_string(totals.failed) + " failed" + hazardCountsText(totals) + "\n";
}

std::string progressText(std::size_t finished, std::size_t total, std::uint64_t bytesRead,
                         std::chrono::duration<double> elapsed)
{
    const double seconds = elapsed.count();
    std::string text = std::to_string(finished) + " of " + std::to_string(total) + " files, " +
                       formatted("%.1f", seconds > 0 ? bytesRead / 1e6 / seconds : 0.0) + " MB/s";
    if (finished > 0) {
        // Assumes the remaining files take as long on average as those finished: 12 of 2000 after
        // 6 s gives 6 * 1988 / 12 = 994 s, shown as "16:34". `finished` must not exceed `total`,
        // as the unsigned difference would wrap.
        const double left = seconds * static_cast<double>(total - finished) / finished;
        text += ", " + clockText(left) + " left";
    }
    return text;
}

BatchReporter::BatchReporter(std::ostream &err, std::size_t total, bool showsProgress,
                             Summary summary)
    : m_err(err), m_total(total), m_summary(summary)
{
    // Started in the body, once every member the thread uses is initialized.
    if (showsProgress)
        m_redraw = std::thread([this] { redrawUntilFinished(); });
}

BatchReporter::~BatchReporter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_wake.notify_all();
    // Does nothing after finish(); without it, destroying a thread still joinable would end the
    // program.
    if (m_redraw.joinable())
        m_redraw.join();
}

void BatchReporter::report(const FileOutcome &outcome, const std::string &line)
{
    const std::lock_guard lock(m_mutex);
    m_totals.add(outcome);
    // Counts failed and skipped files too, unlike the totals' bytesBefore, as this feeds the
    // reading speed.
    m_bytesRead += outcome.bytesBefore;
    if (line.empty())
        return;
    clearProgress();
    m_err << line << std::flush;
}

void BatchReporter::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so that the wake-up cannot fall between the thread's check of the
        // flag and its wait. The lock is released before the join, because the thread needs it to
        // leave its wait.
        m_finished = true;
    }
    m_wake.notify_all();
    if (m_redraw.joinable())
        m_redraw.join();
    clearProgress();
    if (m_total > 1)
        m_err << (m_summary == Summary::Review ? reviewSummaryLine(m_totals)
                                               : summaryLine(m_totals, Clock::now() - m_start))
              << std::flush;
}

void BatchReporter::redrawUntilFinished()
{
    // Held while drawing, so no report line lands in the middle of the progress; the waits release
    // it for report().
    std::unique_lock lock(m_mutex);
    // True means the batch finished within the quiet start, and no progress is drawn.
    if (m_wake.wait_until(lock, m_start + kQuietStart, [this] { return m_finished; }))
        return;
    do {
        // Once every file is reported only the summary is still to come.
        const std::size_t finished = m_totals.done + m_totals.failed + m_totals.skipped;
        if (finished == m_total)
            break;
        m_err << kClearLine << progressText(finished, m_total, m_bytesRead, Clock::now() - m_start)
              << std::flush;
        m_progressShown = true;
    } while (!m_wake.wait_for(lock, kRedrawInterval, [this] { return m_finished; }));
}

// Call it with the mutex held or after the redraw thread is joined.
void BatchReporter::clearProgress()
{
    if (!m_progressShown)
        return;
    m_err << kClearLine;
    m_progressShown = false;
}

} // namespace cli
