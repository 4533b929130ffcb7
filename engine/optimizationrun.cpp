/*
 * Runs the rules over a document line by line and gathers what they did into a RunResult. The
 * document's blocks move into a working copy, a forecast may work lines out ahead on a pool, and
 * the line loop hands each line to the steps. In live mode the working copy is given the document
 * itself; otherwise the finished lines replace the document's at the end. The order is fixed:
 * forecast, line loop, finish, then hazards and record.
 */
#include "optimizationrun.h"

#include "charsethazard.h"
#include "documentlines.h"
#include "lineforecast.h"
#include "linesteps.h"
#include "runrules.h"
#include "textlimit.h"
#include "workingcopy.h"
#include "workpool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace {

class Run
{
public:
    Run(DocumentLines &document, const Options &options, const RunProgress &progress,
        const RunTuning &tuning)
        : Run(document, options, progress, tuning, document.blocks())
    {}

    // Optional: without a forecast the loop passes null to each step. The threshold is inclusive,
    // so by default 262143 bytes start none and 262144 do, given a pool with helpers.
    void forecast(const RunTuning &tuning)
    {
        std::size_t bytes = 0;
        for (const std::string &line : m_lines.pendingLines())
            bytes += line.size();
        if (bytes < tuning.parallelFromBytes)
            return;
        WorkPool &pool = tuning.pool ? *tuning.pool : WorkPool::shared();
        if (pool.helperCount() > 0)
            m_forecast =
                std::make_unique<LineForecast>(m_lines.pendingLines(), m_rules, pool, m_sizeLimit);
    }

    void processLines()
    {
        // Nothing in this loop moves the position, so it ends only because step() advances the
        // working copy.
        while (!m_lines.atEnd()) {
            if (m_progress)
                m_progress(m_lines.count(), m_lines.index());
            const WorkedOutLine *ahead = nullptr;
            if (m_forecast) {
                // The wait comes before the lookup because pool threads may still be working on
                // this line.
                m_forecast->wait(m_lines.sourcePosition());
                ahead = m_forecast->at(m_lines.sourcePosition());
            }
            // The text's last line, with no break after it.
            const bool tail =
                !m_endedWithBreak && m_lines.sourcePosition() + 1 == m_lines.pendingLines().size();
            m_steps.step(m_lines, m_lines.current(), tail, ahead);
        }
    }

    /// Puts the result into the document; true when its text changed.
    bool finish()
    {
        if (m_live) {
            // An emptied last line with no break after it leaves the text ending with the
            // break before it: the line is gone.
            if (m_steps.lastKept().emptied)
                m_steps.tally().note(Rule::LastLineGone, 2);
            return m_steps.changed();
        }
        // The lines come back each followed by a break, so a text without a final break
        // changes even when no line did.
        const bool changed = m_steps.changed() || !m_endedWithBreak;
        m_document.replaceAll(m_lines.takeLines());
        m_document.put(0, m_document.line(0));
        return changed;
    }

    const std::vector<Hazard> &hazards() const { return m_steps.hazards(); }
    RunRecord takeRecord() { return std::move(m_record); }

private:
    // Members initialize in declaration order: m_endedWithBreak must read `blocks` before m_lines
    // moves them away, and m_sizeLimit needs m_lines filled.
    Run(DocumentLines &document, const Options &options, const RunProgress &progress,
        const RunTuning &tuning, std::vector<std::string> blocks)
        : m_document(document), m_rules(options), m_progress(progress),
          m_live(m_rules.isOn(Switch::Scroll)),
          m_endedWithBreak(blocks.empty() || blocks.back().empty()),
          m_lines(std::move(blocks), m_live ? &document : nullptr),
          m_sizeLimit(tuning.sizeLimit != 0 ? tuning.sizeLimit : textSizeLimit(m_lines.bytes())),
          m_steps(m_rules, m_sizeLimit, m_record, tuning.lineMap ? &m_record.lineMap : nullptr)
    {}

    DocumentLines &m_document;
    const RunRules m_rules;
    const RunProgress &m_progress;
    const bool m_live;
    const bool m_endedWithBreak;
    WorkingCopy m_lines;
    const std::uint64_t m_sizeLimit;
    RunRecord m_record;
    LineSteps m_steps;
    // Declared last, so destroyed first, while the lines and rules it was built from still exist.
    std::unique_ptr<LineForecast> m_forecast;
};

} // namespace

RunResult optimizationRun(DocumentLines &document, const Options &options,
                          const RunProgress &progress, const RunTuning &tuning)
{
    // Taken before the run, which changes the document in either mode.
    const std::string head = documentHead(document);
    Run run(document, options, progress, tuning);
    RunResult result;
    const auto start = std::chrono::system_clock::now();
    result.lengthBefore = document.wholeTextLength();
    run.forecast(tuning);
    run.processLines();
    result.changed = run.finish();
    result.hazards = run.hazards();
    addForeignCharsetHazard(result.hazards, head);
    // Moves the record out, so it has to follow finish(), which may still add to it.
    result.record = run.takeRecord();
    result.elapsed = std::chrono::system_clock::now() - start;
    result.lengthAfter = document.wholeTextLength();
    return result;
}

} // namespace engine
