#include "flatrun.h"

#include "charsethazard.h"
#include "flatforecast.h"
#include "flatoutput.h"
#include "linebreaks.h"
#include "linesteps.h"
#include "memorydocument.h"
#include "optimizationrun.h"
#include "outputsink.h"
#include "runrules.h"
#include "scanstate.h"
#include "textencoding.h"
#include "textlimit.h"
#include "textmarks.h"
#include "workpool.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace {

bool anyReplacementBreaksLines(const RunRules &rules)
{
    return std::any_of(rules.rows.begin(), rules.rows.end(), [](const RunRules::Row &row) {
        return row.replacement.find_first_of("\r\n") != std::string::npos;
    });
}

bool anyRowGrowsLines(const RunRules &rules)
{
    return std::any_of(rules.rows.begin(), rules.rows.end(), [](const RunRules::Row &row) {
        return row.replacement.size() > row.find.size();
    });
}

// The bytes of the text's lines, breaks left out: what the document's lines hold.
std::uint64_t lineBytes(std::string_view text)
{
    std::uint64_t bytes = 0;
    for (std::size_t at = 0; at < text.size();) {
        const LineSpan line = lineAt(text, at);
        bytes += line.text.size();
        at = line.next;
    }
    return bytes;
}

// The run of optimizationRun() in working-copy mode, with the working copy's done lines in
// the flat output. Live mode changes the document line by line in the same order and ends
// with the same lines; only its last break can differ (see finish()).
class FlatRun
{
public:
    FlatRun(std::string_view text, const RunRules &rules, OutputSink &sink,
            const FlatRunTuning &tuning, bool mayHandOver)
        : m_text(text), m_marks(text, rules.passMask != 0), m_live(rules.isOn(Switch::Scroll)),
          // Only a row whose replacement is longer than its find text makes the text grow:
          // the lines are then held to a size limit, and whole chunks, taken without asking
          // the room each line has, are worked out only without one.
          // A line map is made line by line.
          m_wholeChunks(!anyRowGrowsLines(rules) && !tuning.lineMap),
          m_lineBytes(m_wholeChunks ? 0 : lineBytes(text)),
          m_steps(rules,
                  m_wholeChunks           ? LineSteps::kNoLimit
                  : tuning.sizeLimit != 0 ? tuning.sizeLimit
                                          : textSizeLimit(m_lineBytes),
                  m_record, tuning.lineMap ? &m_record.lineMap : nullptr),
          m_output(sink, tuning.pieceBytes, mayHandOver, m_lineBytes)
    {
        // The output holds about the text's bytes, or while it hands them over a piece of them
        // and a line: room made once rather than step by step.
        const std::size_t expected = text.size() + text.size() / 8 + 64;
        m_output.reserve(mayHandOver ? std::min(expected, 2 * tuning.pieceBytes) : expected);
        if (text.size() < tuning.parallelFromBytes)
            return;
        WorkPool &pool = tuning.pool ? *tuning.pool : WorkPool::shared();
        if (pool.helperCount() > 0)
            m_forecast = std::make_unique<FlatForecast>(text, rules, pool, tuning.chunkBytes,
                                                        m_wholeChunks, tuning.syncSpacing);
    }

    FlatRunResult run()
    {
        FlatRunResult result;
        FlatForecast::Chunk *chunk = nullptr;
        std::size_t nextChunk = 0;
        std::size_t entry = 0; // the chunk's line results passed
        std::size_t sync = 0;  // the chunk's sync points passed
        for (std::size_t at = 0; at < m_text.size();) {
            if (m_forecast) {
                while (chunk == nullptr || at >= chunk->end) {
                    chunk = &m_forecast->wait(nextChunk++);
                    entry = 0;
                    sync = 0;
                }
                if (m_wholeChunks && isClear(m_steps.state())) {
                    const std::vector<FlatForecast::SyncPoint> &syncs = chunk->whole.syncs;
                    while (sync < syncs.size() && syncs[sync].source < at)
                        ++sync;
                    if (sync < syncs.size() && syncs[sync].source == at) {
                        keepWholeChunk(*chunk, syncs[sync], result);
                        at = chunk->end;
                        continue;
                    }
                }
            }
            const LineSpan line = m_marks.lineAt(at);
            at = line.next;
            if (m_lineBytes != 0) // the bytes ahead count only for a size limit
                m_output.readLine(line.text.size());
            result.lengthBefore += line.text.size() + 2;
            const bool tail = line.text.data() + line.text.size() == m_text.data() + m_text.size();
            const WorkedOutLine *ahead = nullptr;
            if (chunk && !m_wholeChunks) {
                const FlatForecast::Entry &forecast = chunk->entries[entry++];
                ahead = forecast.ready ? &forecast : nullptr;
            }
            m_steps.step(m_output, line.text, tail, ahead, &m_marks);
            m_steps.forgetKeptBut(m_output.heldLines());
        }
        return finish(result);
    }

private:
    // The rest of the chunk from `sync` on, as it was worked out ahead. The chunk's text may
    // be taken.
    void keepWholeChunk(FlatForecast::Chunk &chunk, const FlatForecast::SyncPoint &sync,
                        FlatRunResult &result)
    {
        const FlatForecast::WholeChunk &whole = chunk.whole;
        const std::size_t *starts = whole.starts.data();
        if (sync.text == 0) {
            m_output.keepAllTaking(chunk.text, starts + sync.kept, starts + whole.starts.size());
        } else {
            m_output.keepAll(std::string_view(chunk.text).substr(sync.text), starts + sync.kept,
                             starts + whole.starts.size(), sync.text);
        }
        const bool keptAny = whole.starts.size() > sync.kept;
        m_steps.skip(sync.lines, whole.lines, whole.endState, keptAny ? &whole.lastKept : nullptr,
                     std::span<const Hazard>(whole.hazards).subspan(sync.hazards), whole.keptLines,
                     static_cast<std::int64_t>(sync.kept));
        m_record.add(whole.segments[sync.segment]);
        m_steps.forgetKeptBut(m_output.heldLines());
        result.lengthBefore += whole.lengthBefore - sync.lengthBefore;
    }

    // In live mode a last line with no break after it that is kept keeps having none; when
    // it was emptied, the document's text ends with the break before it, and the line is
    // gone from its count.
    FlatRunResult finish(FlatRunResult result)
    {
        const LastKept &last = m_steps.lastKept();
        const bool lastBreak = !(m_live && last.tail);
        result.lengthAfter = m_output.bytes() - (m_live && last.emptied ? 2 : 0);
        if (m_live && last.emptied)
            m_steps.tally().note(Rule::LastLineGone, 2);
        result.hazards = m_steps.hazards();
        result.record = std::move(m_record);
        m_output.finish(lastBreak);
        return result;
    }

    std::string_view m_text;
    TextMarks m_marks;
    const bool m_live;
    const bool m_wholeChunks;
    const std::uint64_t m_lineBytes; // counted only for a size limit
    RunRecord m_record;
    LineSteps m_steps;
    FlatOutput m_output;
    std::unique_ptr<FlatForecast> m_forecast;
};

// Live mode puts each line into the document as it is worked out; a line that a row gave a
// CR LF becomes several there, and the run's later lines land by index among them. Rare, so
// it runs on a line document, where lines land by index of themselves, not in a flat form.
FlatRunResult liveRunWithBreaks(std::string_view bytes, const Options &options, OutputSink &sink,
                                const FlatRunTuning &tuning)
{
    MemoryDocument document = MemoryDocument::fromText(bytes);
    FlatRunResult result;
    result.lengthBefore = document.wholeTextLength();
    RunTuning lineTuning;
    lineTuning.parallelFromBytes = tuning.parallelFromBytes;
    lineTuning.sizeLimit = tuning.sizeLimit;
    lineTuning.lineMap = tuning.lineMap;
    RunResult run = optimizationRun(document, options, {}, lineTuning);
    result.hazards = std::move(run.hazards);
    result.record = std::move(run.record);
    result.lengthAfter = document.wholeTextLength();
    sink.write(document.text());
    return result;
}

} // namespace

FlatRunResult flatOptimizationRun(std::string_view bytes, const Options &options, OutputSink &sink,
                                  const FlatRunTuning &tuning)
{
    const RunRules rules(options);
    if (rules.isOn(Switch::Scroll) && anyReplacementBreaksLines(rules))
        return liveRunWithBreaks(bytes, options, sink, tuning);
    FlatRunResult result;
    try {
        result = FlatRun(bytes, rules, sink, tuning, true).run();
    } catch (const FlatOutput::HandedOver &) {
        // Rare: a join reached a line already handed over. The run starts again, holding its
        // whole output until the end.
        sink.restart();
        result = FlatRun(bytes, rules, sink, tuning, false).run();
    }
    addForeignCharsetHazard(result.hazards, bytes.substr(0, kDeclarationWindow + 1));
    return result;
}

} // namespace engine
