#include "flatrun.h"

#include "bytetext.h"
#include "flatforecast.h"
#include "inlinescanner.h"
#include "linebreaks.h"
#include "lineoptimizer.h"
#include "memorydocument.h"
#include "optimizationrun.h"
#include "outputsink.h"
#include "runrules.h"
#include "scanstate.h"
#include "tagpasses.h"
#include "textlimit.h"
#include "workpool.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace {

// A join reached a line already handed over to a sink that cannot give it back.
struct TakeBackRefused
{
};

// The lines the run has kept, each followed by CR LF, of which all but the last are handed
// to the sink once they fill a piece. A join can take back a line already handed over: it
// is then read back from the sink.
class OutputWindow
{
public:
    OutputWindow(OutputSink &sink, std::size_t pieceBytes, bool mayHandOver)
        : m_sink(sink), m_pieceBytes(std::max<std::size_t>(pieceBytes, 1)),
          m_mayHandOver(mayHandOver)
    {}

    std::uint64_t lineCount() const { return m_lineCount; }
    std::uint64_t bytes() const { return m_handedOver + m_text.size(); }

    void keep(std::string_view line)
    {
        m_starts.push_back(m_text.size());
        m_text += line;
        m_text += "\r\n";
        ++m_lineCount;
        handOverPiece();
    }

    /// Keeps lines worked out together: `text` holds them each followed by CR LF; they begin
    /// at [firstStart, lastStart) less `offset`.
    void keepAll(std::string_view text, const std::size_t *firstStart, const std::size_t *lastStart,
                 std::size_t offset)
    {
        const std::size_t base = m_text.size() - offset;
        m_text += text;
        for (const std::size_t *start = firstStart; start != lastStart; ++start)
            m_starts.push_back(base + *start);
        m_lineCount += static_cast<std::uint64_t>(lastStart - firstStart);
        handOverPiece();
    }

    /// keep(), taking the bytes of a long `line` instead of copying them: what was kept
    /// before goes to the sink, and `line` is left with other contents.
    void keepTaking(std::string &line)
    {
        if (!m_mayHandOver || line.size() < m_pieceBytes) {
            keep(line);
            return;
        }
        handOverAll();
        m_text.swap(line);
        m_text += "\r\n";
        m_starts.assign(1, 0);
        ++m_lineCount;
    }

    /// keepAll() of a chunk's whole `text`, taking its bytes when it is long.
    void keepAllTaking(std::string &text, const std::size_t *firstStart,
                       const std::size_t *lastStart)
    {
        if (!m_mayHandOver || text.size() < m_pieceBytes || firstStart == lastStart) {
            keepAll(text, firstStart, lastStart, 0);
            return;
        }
        handOverAll();
        m_text.swap(text);
        m_starts.assign(firstStart, lastStart);
        m_lineCount += static_cast<std::uint64_t>(lastStart - firstStart);
        handOverPiece();
    }

    // Everything but the last line goes to the sink once it fills a piece.
    void handOverPiece()
    {
        if (m_mayHandOver && m_starts.size() >= 2 && m_starts.back() >= m_pieceBytes) {
            const std::size_t handed = m_starts.back();
            m_sink.write(std::string_view(m_text).substr(0, handed));
            m_handedOver += handed;
            m_text.erase(0, handed);
            m_starts.assign(1, 0);
        }
    }

    /// Removes the last kept line (there must be one) and puts its text into `line`.
    void takeLast(std::string &line)
    {
        if (m_starts.empty())
            takeBackFromSink();
        const std::size_t start = m_starts.back();
        line.assign(m_text, start, m_text.size() - 2 - start);
        m_text.resize(start);
        m_starts.pop_back();
        --m_lineCount;
    }

    // Every kept line goes to the sink.
    void handOverAll()
    {
        m_sink.write(m_text);
        m_handedOver += m_text.size();
        m_text.clear();
        m_starts.clear();
    }

    /// Hands over the rest; without the final break when `lastBreak` is false.
    void finish(bool lastBreak)
    {
        if (!lastBreak && !m_text.empty())
            m_text.resize(m_text.size() - 2);
        m_sink.write(m_text);
        m_handedOver += m_text.size();
        m_text.clear();
        m_starts.clear();
    }

private:
    // Lines hold no CR or LF (mayHandOver says so), so the breaks in what comes back show
    // where its lines begin. At least one whole line is taken back.
    void takeBackFromSink()
    {
        std::string back;
        std::size_t wanted = std::max<std::size_t>(m_pieceBytes, 4096);
        for (;;) {
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(wanted, m_handedOver));
            if (!m_sink.takeBack(count, m_scratch))
                throw TakeBackRefused();
            back.insert(0, m_scratch);
            m_handedOver -= count;
            if (m_handedOver == 0 || back.find('\n') + 1 < back.size())
                break;
            wanted *= 2;
        }
        // What precedes the first whole line goes back to the sink.
        const std::size_t first = m_handedOver == 0 ? 0 : back.find('\n') + 1;
        if (first > 0) {
            m_sink.write(std::string_view(back).substr(0, first));
            m_handedOver += first;
        }
        m_text.assign(back, first);
        for (std::size_t at = 0; at < m_text.size(); at = m_text.find('\n', at) + 1)
            m_starts.push_back(at);
    }

    OutputSink &m_sink;
    const std::size_t m_pieceBytes;
    const bool m_mayHandOver;
    std::string m_text;
    std::string m_scratch;
    std::vector<std::size_t> m_starts; // of the lines in m_text
    std::uint64_t m_lineCount = 0;     // lines kept, those handed over included
    std::uint64_t m_handedOver = 0;    // bytes
};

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

// The run of optimizationRun() in working-copy mode, with the working copy's done lines
// in the output window. Live mode changes the document line by line in the same order and
// ends with the same lines; only its last break can differ (see finish()).
class FlatRun
{
public:
    FlatRun(std::string_view text, const RunRules &rules, OutputSink &sink,
            const FlatRunTuning &tuning, bool mayHandOver)
        : m_text(text), m_rules(rules), m_live(m_rules.isOn(Switch::Scroll)),
          m_removeBlank(m_rules.isOn(Switch::ES)), m_window(sink, tuning.pieceBytes, mayHandOver)
    {
        // Only a row whose replacement is longer than its find text makes the text grow.
        const bool mayGrow = anyRowGrowsLines(m_rules);
        if (mayGrow) {
            m_aheadBytes = lineBytes(text);
            m_sizeLimit = tuning.sizeLimit != 0 ? tuning.sizeLimit : textSizeLimit(m_aheadBytes);
        }
        // Whole chunks are taken without asking the room each line has: only when it is
        // unlimited.
        m_wholeChunks = !mayGrow;
        if (text.size() < tuning.parallelFromBytes)
            return;
        WorkPool &pool = tuning.pool ? *tuning.pool : WorkPool::shared();
        if (pool.helperCount() > 0)
            m_forecast = std::make_unique<FlatForecast>(text, m_rules, pool, tuning.chunkBytes,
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
                if (m_wholeChunks && isClear(m_state)) {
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
            const LineSpan line = lineAt(m_text, at);
            at = line.next;
            ++m_sourceLine;
            m_aheadBytes -= std::min<std::uint64_t>(m_aheadBytes, line.text.size());
            result.lengthBefore += line.text.size() + 2;
            const bool tail = line.text.data() + line.text.size() == m_text.data() + m_text.size();
            if (isBlank(line.text)) {
                if (!m_removeBlank)
                    keep(line.text, tail);
                continue;
            }
            if (chunk && !m_wholeChunks) {
                const FlatForecast::Entry &forecast = chunk->entries[entry++];
                processLine(line.text, tail, forecast.ready ? &forecast : nullptr,
                            chunk->result(forecast));
            } else {
                processLine(line.text, tail, nullptr, {});
            }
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
            m_window.keepAllTaking(chunk.text, starts + sync.kept, starts + whole.starts.size());
        } else {
            m_window.keepAll(std::string_view(chunk.text).substr(sync.text), starts + sync.kept,
                             starts + whole.starts.size(), sync.text);
        }
        m_state = whole.endState;
        m_sourceLine += whole.lines - sync.lines;
        result.lengthBefore += whole.lengthBefore - sync.lengthBefore;
        if (whole.starts.size() > sync.kept) {
            m_tailKept = whole.tailKept;
            m_tailEmptied = whole.tailEmptied;
        }
    }

    void processLine(std::string_view source, bool tail, const FlatForecast::Entry *forecast,
                     std::string_view forecastResult)
    {
        std::string &work = m_work;
        bool forecastFits = false;
        if (m_state.pendingTag) {
            // The line continues a tag deleted on the line before: what follows the tag's '>'
            // is appended to the line above, which is then worked out again as a whole.
            const std::string_view rest = continuedTagRest(source, m_state);
            if (m_window.lineCount() == 0) {
                work.assign(rest); // no line above: the rest stays as the line itself
            } else {
                m_window.takeLast(work);
                work += rest;
                tail = false;
            }
        } else {
            forecastFits = forecast && isClear(m_state);
            if (!forecastFits)
                work.assign(source);
        }
        LineRoom room = roomForCurrentLine();
        if (forecastFits) {
            // Worked out with more room than the line has: the run finds where it stops.
            if (forecast->peakSize <= room.maxSize) {
                m_state = forecast->endState;
                keepResult(forecastResult, tail);
                return;
            }
            work.assign(source);
        }
        if (!optimizeLine(work, m_state, m_rules, room))
            throw TextTooLargeError(m_sourceLine, static_cast<std::int64_t>(room.stoppedRow) + 1,
                                    m_sizeLimit);
        if (work.empty() && m_removeBlank)
            return;
        const bool emptied = work.empty();
        m_window.keepTaking(work);
        m_tailKept = tail;
        m_tailEmptied = tail && emptied;
    }

    // The lines kept and those still ahead leave the table this much room for the current one.
    LineRoom roomForCurrentLine() const
    {
        LineRoom room;
        const std::uint64_t around = m_window.bytes() - 2 * m_window.lineCount() + m_aheadBytes;
        room.maxSize = static_cast<std::size_t>(std::min<std::uint64_t>(
            m_sizeLimit - std::min(around, m_sizeLimit), std::numeric_limits<std::size_t>::max()));
        return room;
    }

    void keepResult(std::string_view text, bool tail)
    {
        if (text.empty() && m_removeBlank)
            return;
        keep(text, tail);
    }

    void keep(std::string_view text, bool tail)
    {
        m_window.keep(text);
        m_tailKept = tail;
        m_tailEmptied = tail && text.empty();
    }

    // In live mode a last line with no break after it that is kept keeps having none; when
    // it was emptied, the document's text ends with the break before it, and the line is
    // gone from its count.
    FlatRunResult finish(FlatRunResult result)
    {
        const bool lastBreak = !(m_live && m_tailKept);
        result.lengthAfter = m_window.bytes() - (m_live && m_tailEmptied ? 2 : 0);
        m_window.finish(lastBreak);
        return result;
    }

    std::string_view m_text;
    const RunRules &m_rules;
    const bool m_live;
    const bool m_removeBlank;
    OutputWindow m_window;
    bool m_wholeChunks = false;
    std::unique_ptr<FlatForecast> m_forecast;
    ScanState m_state;
    std::string m_work;
    bool m_tailKept = false;
    bool m_tailEmptied = false;
    std::uint64_t m_sizeLimit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_aheadBytes = 0; // of the lines after the current one
    std::int64_t m_sourceLine = 0;  // the current line's number in the text, from 1
};

// Live mode puts each line into the document as it is worked out; a line that a row gave a
// CR LF becomes several there, and the run's later lines land by index among them. Rare
// enough to be run on a document as it is worded.
FlatRunResult liveRunWithBreaks(std::string_view bytes, const Options &options, OutputSink &sink,
                                const FlatRunTuning &tuning)
{
    MemoryDocument document = MemoryDocument::fromText(bytes);
    FlatRunResult result;
    result.lengthBefore = document.wholeTextLength();
    RunTuning lineTuning;
    lineTuning.parallelFromBytes = tuning.parallelFromBytes;
    lineTuning.sizeLimit = tuning.sizeLimit;
    optimizationRun(document, options, {}, lineTuning);
    result.lengthAfter = document.wholeTextLength();
    sink.write(document.text());
    return result;
}

} // namespace

FlatRunResult flatOptimizationRun(std::string_view bytes, const Options &options, OutputSink &sink,
                                  const FlatRunTuning &tuning)
{
    const RunRules rules(options);
    // Lines hold no break unless a table row puts one in; only then do the breaks in what was
    // handed over show where the lines begin, so that a join can take them back.
    const bool breaksLines = anyReplacementBreaksLines(rules);
    if (breaksLines && rules.isOn(Switch::Scroll))
        return liveRunWithBreaks(bytes, options, sink, tuning);
    const bool mayHandOver = !breaksLines;
    try {
        return FlatRun(bytes, rules, sink, tuning, mayHandOver).run();
    } catch (const TakeBackRefused &) {
        // Rare: the run starts again, holding its whole output until the end.
        sink.restart();
        return FlatRun(bytes, rules, sink, tuning, false).run();
    }
}

} // namespace engine
