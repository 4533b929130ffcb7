#include "optimizationrun.h"

#include "bytetext.h"
#include "documentlines.h"
#include "inlinescanner.h"
#include "lineforecast.h"
#include "lineoptimizer.h"
#include "options.h"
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

// The run's copy of the lines, split at the current index: lines before it are done, the
// current line and those after it are pending. Removing or rewriting the current line, and
// joining it to the line above, cost constant time.
class WorkingCopy
{
public:
    explicit WorkingCopy(std::vector<std::string> lines) : m_pending(std::move(lines))
    {
        m_done.reserve(m_pending.size());
        for (const std::string &line : m_pending)
            m_aheadBytes += line.size();
        if (!m_pending.empty())
            m_aheadBytes -= m_pending.front().size();
    }

    /// The document's blocks less an empty last one: its lines.
    static std::vector<std::string> linesOf(std::vector<std::string> blocks)
    {
        if (!blocks.empty() && blocks.back().empty())
            blocks.pop_back();
        return blocks;
    }

    const std::vector<std::string> &pendingLines() const { return m_pending; }

    /// Position of the current line among the lines the copy was made from.
    std::size_t sourcePosition() const { return m_next; }

    int count() const { return static_cast<int>(m_done.size() + m_pending.size() - m_next); }
    int index() const { return static_cast<int>(m_done.size()); }
    bool atEnd() const { return m_next == m_pending.size(); }
    std::string &current() { return m_pending[m_next]; }

    /// The bytes of every line.
    std::uint64_t bytes() const
    {
        return bytesAroundCurrent() + (atEnd() ? 0 : m_pending[m_next].size());
    }

    /// The bytes of every line but the current one.
    std::uint64_t bytesAroundCurrent() const { return m_doneBytes + m_aheadBytes; }

    /// The current line is kept and the next one becomes current.
    void keepCurrent()
    {
        m_doneBytes += m_pending[m_next].size();
        m_done.push_back(std::move(m_pending[m_next]));
        advance();
    }

    /// The current line is removed; the next one takes its index.
    void removeCurrent()
    {
        std::string().swap(m_pending[m_next]);
        advance();
    }

    /// The current line is removed and `rest` appended to the line above, which becomes the
    /// current line again. Needs a line above.
    void joinToLineAbove(std::string_view rest)
    {
        std::string joined = std::move(m_done.back());
        m_doneBytes -= joined.size();
        m_done.pop_back();
        joined += rest;
        m_pending[m_next] = std::move(joined);
    }

    std::vector<std::string> takeLines()
    {
        m_pending.clear();
        m_next = 0;
        return std::move(m_done);
    }

private:
    void advance()
    {
        if (++m_next < m_pending.size())
            m_aheadBytes -= m_pending[m_next].size();
    }

    std::vector<std::string> m_done;
    std::vector<std::string> m_pending;
    std::size_t m_next = 0;
    std::uint64_t m_doneBytes = 0;
    std::uint64_t m_aheadBytes = 0; // the lines after the current one
};

class Run
{
public:
    Run(DocumentLines &document, const Options &options, const RunProgress &progress)
        : Run(document, options, progress, document.blocks())
    {}

    void forecast(const RunTuning &tuning)
    {
        if (tuning.sizeLimit != 0)
            m_sizeLimit = tuning.sizeLimit;
        std::size_t bytes = 0;
        for (const std::string &line : m_lines.pendingLines())
            bytes += line.size();
        const unsigned threads = tuning.threads ? tuning.threads : usableProcessors();
        if (bytes >= tuning.parallelFromBytes && threads > 1)
            m_forecast = std::make_unique<LineForecast>(m_lines.pendingLines(), m_rules, threads,
                                                        m_sizeLimit);
    }

    void processLines()
    {
        while (!m_lines.atEnd()) {
            if (m_progress)
                m_progress(m_lines.count(), m_lines.index());
            processCurrentLine();
        }
    }

    /// Puts the result into the document; true when its text changed.
    bool finish()
    {
        if (m_live)
            return m_changed;
        // The lines come back each followed by a break, so a text without a final break
        // changes even when no line did.
        const bool changed = m_changed || !m_endedWithBreak;
        m_document.replaceAll(m_lines.takeLines());
        m_document.put(0, m_document.line(0));
        return changed;
    }

private:
    Run(DocumentLines &document, const Options &options, const RunProgress &progress,
        std::vector<std::string> blocks)
        : m_document(document), m_rules(options), m_progress(progress),
          m_live(m_rules.isOn(Switch::Scroll)), m_removeBlank(m_rules.isOn(Switch::ES)),
          m_endedWithBreak(blocks.empty() || blocks.back().empty()),
          m_lines(WorkingCopy::linesOf(std::move(blocks))),
          m_sizeLimit(textSizeLimit(m_lines.bytes()))
    {}

    void processCurrentLine()
    {
        const LineForecast::Entry *forecast = nullptr;
        if (m_forecast) {
            m_forecast->wait(m_lines.sourcePosition());
            forecast = m_forecast->at(m_lines.sourcePosition());
        }
        std::string &line = m_lines.current();
        if (isBlank(line)) {
            if (m_removeBlank)
                removeCurrent();
            else
                m_lines.keepCurrent();
            return;
        }
        if (m_state.pendingTag) {
            joinRestOfPendingTag();
            forecast = nullptr;
        }

        std::string &text = m_lines.current();
        LineRoom room;
        const std::uint64_t around = m_lines.bytesAroundCurrent();
        room.maxSize = around < m_sizeLimit ? clampToSize(m_sizeLimit - around) : 0;
        if (forecast && isClear(m_state) && forecast->peakSize <= room.maxSize) {
            m_changed = m_changed || text != forecast->result;
            text.assign(forecast->result);
            m_state = forecast->endState;
        } else {
            // Until something changed, the line is kept aside to tell whether it does.
            if (!m_changed)
                m_unchanged.assign(text);
            if (!optimizeLine(text, m_state, m_rules, room))
                throw TextTooLargeError(static_cast<std::int64_t>(m_lines.sourcePosition()) + 1,
                                        static_cast<std::int64_t>(room.stoppedRow) + 1,
                                        m_sizeLimit);
            m_changed = m_changed || text != m_unchanged;
        }

        const int index = m_lines.index();
        if (m_live)
            m_document.put(index, text);
        if (text.empty() && m_removeBlank)
            removeCurrent();
        else
            m_lines.keepCurrent();
    }

    // The line continues a tag deleted on the line before: what follows the tag's '>' is
    // appended to the line above, which is then processed again as a whole.
    void joinRestOfPendingTag()
    {
        std::string &line = m_lines.current();
        const std::size_t tagEnd = findTagEnd(line, 1, m_state);
        std::string rest = line.substr(std::min(tagEnd, line.size()));
        const int index = m_lines.index();
        m_changed = true;
        if (index == 0) {
            // No line above: the rest stays as the line itself.
            line = std::move(rest);
            if (m_live)
                m_document.put(0, line);
            return;
        }
        m_lines.joinToLineAbove(rest);
        if (m_live) {
            m_document.remove(index);
            m_document.put(index - 1, m_document.line(index - 1) + rest);
        }
    }

    void removeCurrent()
    {
        const int index = m_lines.index();
        m_changed = true;
        m_lines.removeCurrent();
        if (m_live)
            m_document.remove(index);
    }

    static std::size_t clampToSize(std::uint64_t bytes)
    {
        return static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes, std::numeric_limits<std::size_t>::max()));
    }

    DocumentLines &m_document;
    const RunRules m_rules;
    const RunProgress &m_progress;
    const bool m_live;
    const bool m_removeBlank;
    const bool m_endedWithBreak;
    bool m_changed = false;
    std::string m_unchanged;
    WorkingCopy m_lines;
    std::uint64_t m_sizeLimit;
    std::unique_ptr<LineForecast> m_forecast;
    ScanState m_state;
};

} // namespace

RunResult optimizationRun(DocumentLines &document, const Options &options,
                          const RunProgress &progress, const RunTuning &tuning)
{
    Run run(document, options, progress);
    RunResult result;
    const auto start = std::chrono::system_clock::now();
    result.lengthBefore = document.wholeTextLength();
    run.forecast(tuning);
    run.processLines();
    result.changed = run.finish();
    result.elapsed = std::chrono::system_clock::now() - start;
    result.lengthAfter = document.wholeTextLength();
    return result;
}

} // namespace engine
