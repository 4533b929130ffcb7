#pragma once

#include "bytetext.h"
#include "hazard.h"
#include "inlinescanner.h"
#include "largepages.h"
#include "lineoptimizer.h"
#include "linestore.h"
#include "runrecord.h"
#include "runrules.h"
#include "scanstate.h"
#include "tagpasses.h"
#include "textlimit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A line's result worked out ahead of the run, from the clear state and with nothing joined
/// to it (LineForecast, FlatForecast).
struct WorkedOutLine
{
    std::string_view result;           ///< after the passes, the scan and the trim
    ScanState endState;                ///< the state that scan leaves
    std::size_t peakSize = 0;          ///< the longest the replacement table made the line
    std::span<const RuleEvent> events; ///< what the rules did to it
};

/// The most a line worked out ahead of the run may grow to: 16 times its size plus 4 KB. A
/// line that a row makes longer, rare in a real table, is left to the run, which knows the
/// room the line has; so work ahead spends little on a row that keeps growing its line until
/// the room ends.
constexpr std::size_t roomAhead(std::size_t lineSize)
{
    return 16 * lineSize + 4096;
}

/// Where the last kept line stands.
struct LastKept
{
    bool tail = false;     ///< it is the text's last line, with no break after it
    bool emptied = false;  ///< and it was kept empty
    std::int64_t line = 0; ///< the line, counted from 1, whose text it holds
};

/// Lines kept one after another whose texts stand on lines `first` to `first + count - 1` of
/// the text (counted from 1).
struct KeptLines
{
    std::int64_t first = 0;
    std::int64_t count = 0;
};

/// The steps of an optimization run for each line, in one place, over any LineStore: a blank
/// line kept or removed (chkES); the rest of a pending tag joined to the line above; the
/// line's tag passes, inline scan and right trim, with the table held to the room the size
/// limit leaves it; a line that became empty removed (chkES). The scan state and the count of
/// lines are carried from line to line.
class LineSteps
{
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    /// Steps with `rules` (which must outlive them) that stop with TextTooLargeError when a
    /// row would make the text's lines larger than `sizeLimit` bytes, and with
    /// PassOutOfWorkError when a row runs out of its work budget before it ends. What each rule
    /// does goes to `record`; for each line kept, the first and last line it came from (from 0)
    /// to `lineMap` when given.
    LineSteps(const RunRules &rules, std::uint64_t sizeLimit, RunRecord &record,
              std::vector<RunRecord::Span> *lineMap = nullptr)
        : m_rules(rules), m_sizeLimit(sizeLimit), m_removeBlank(rules.isOn(Switch::ES)),
          m_tally(record), m_lineMap(lineMap)
    {}

    /// Works out the text's next line, `source` (without its break), into `store`. `tail`
    /// says that it is the text's last line and has no break after it; `ahead` is its result
    /// worked out ahead, or null; `marks`, when given, those of the text `source` lies in.
    /// Throws one of those naming the line (counted from 1) and the table's row.
    template <LineStore Store>
    [[gnu::always_inline]] void step(Store &store, std::string_view source, bool tail,
                                     const WorkedOutLine *ahead = nullptr,
                                     TextMarks *marks = nullptr)
    {
        ++m_lines;
        // A blank line is kept as it is, or removed; a text may hold millions of them, most
        // often empty.
        // A line that ends in a byte above a blank is no blank line: most lines are told so
        // without counting their blanks.
        if (!source.empty() &&
            (static_cast<unsigned char>(source.back()) > ' ' || !isBlank(source))) {
            workOut(store, source, tail, ahead, marks);
        } else if (m_removeBlank && !(m_rules.protect && inPreformattedBlock(m_state))) {
            // Under protections a blank line inside a preformatted block is part of its text.
            m_changed = true;
            m_tally.note(Rule::BlankLines, static_cast<std::int64_t>(source.size()) + 2);
            store.drop();
        } else {
            m_lineChanged = false;
            mapLine(m_lines);
            store.keepAsRead(source);
            m_lastKept = {tail, tail && source.empty(), m_lines};
            noteKept(m_lines);
        }
    }

    /// Lines `from` + 1 to `to` of a piece of text, counted from 1 in that piece, were worked
    /// out elsewhere as these steps would have, and left `state`; `last` is where the last
    /// line they kept stands (numbered in the piece), null when they kept none. `hazards` are
    /// theirs, numbered in the piece; `kept` are the lines the piece's steps kept from its
    /// start (keptLines()), of which those past the first `keptBefore` are the lines'. What the
    /// rules did to those lines is for the caller to add. No line map is kept across them.
    void skip(std::int64_t from, std::int64_t to, const ScanState &state, const LastKept *last,
              std::span<const Hazard> hazards = {}, std::span<const KeptLines> kept = {},
              std::int64_t keptBefore = 0)
    {
        const std::int64_t pieceStart = m_lines - from; // this text's line before the piece's
        m_lines += to - from;
        m_state = state;
        for (Hazard hazard : hazards) {
            hazard.line += static_cast<std::size_t>(pieceStart);
            m_hazards.push_back(hazard);
        }
        for (KeptLines lines : kept) {
            const std::int64_t before = std::min(keptBefore, lines.count);
            keptBefore -= before;
            if (before < lines.count)
                noteKept(pieceStart + lines.first + before, lines.count - before);
        }
        if (last) {
            m_lastKept = *last;
            m_lastKept.line += pieceStart;
        }
    }

    std::uint64_t sizeLimit() const { return m_sizeLimit; }
    const ScanState &state() const { return m_state; }
    /// Whether any line stepped through so far was changed, joined or removed.
    bool changed() const { return m_changed; }
    const LastKept &lastKept() const { return m_lastKept; }
    /// The hazards found so far, in the order of the lines they stand on.
    const std::vector<Hazard> &hazards() const { return m_hazards; }
    /// The lines kept so far, in order: the lines their texts stand on.
    const std::vector<KeptLines> &keptLines() const { return m_kept; }
    /// Only the last `count` lines kept can be taken back from now on (the store has let the
    /// others go): where the others stand is forgotten, once there is much of it.
    void forgetKeptBut(std::uint64_t count)
    {
        if (m_kept.size() < m_forgetFrom)
            return;
        std::size_t from = m_kept.size();
        std::uint64_t held = 0;
        while (from > 0 && held < count)
            held += static_cast<std::uint64_t>(m_kept[--from].count);
        m_kept.erase(m_kept.begin(), m_kept.begin() + static_cast<std::ptrdiff_t>(from));
        m_forgetFrom = 2 * m_kept.size() + kForgetFrom;
    }
    /// Whether a line worked out ahead found hazards, so that it must be worked out in turn
    /// for them to be counted on their line.
    static bool needsSteps(const LineHazards &found) { return !found.empty(); }
    /// Where the rules note what they did.
    LineTally tally() const { return m_tally; }
    /// From now on the rules add what they do to `record`.
    void recordInto(RunRecord *record) { m_tally = LineTally(*record); }

private:
    [[noreturn]] void stopAt(const LineRoom &room) const
    {
        const auto row = static_cast<std::int64_t>(room.stoppedRow) + 1;
        if (room.outOfWork)
            throw PassOutOfWorkError(m_lines, row);
        throw TextTooLargeError(m_lines, row, m_sizeLimit);
    }
    template <LineStore Store>
    [[gnu::always_inline]] inline void workOut(Store &store, std::string_view source, bool tail,
                                               const WorkedOutLine *ahead, TextMarks *marks);
    template <LineStore Store>
    [[gnu::noinline]] void joinAndWorkOut(Store &store, std::string_view source, bool tail,
                                          TextMarks *marks);
    template <LineStore Store>
    [[gnu::always_inline]] inline void workOutInput(Store &store, std::string_view input,
                                                    std::string_view source, bool tail,
                                                    std::int64_t textLine, std::size_t joinedAt,
                                                    const LineHazard *joinHazard, TextMarks *marks);
    template <LineStore Store>
    [[gnu::always_inline]] inline void keep(Store &store, std::string_view line,
                                            std::string *taking, bool tail, std::int64_t textLine);
    template <InPlaceStore Store>
    [[gnu::always_inline]] inline void keepWorked(Store &store, std::string &text,
                                                  std::size_t start, bool tail,
                                                  std::int64_t textLine);
    // The line whose text the current one is kept with. Most often it follows the last run,
    // with no call.
    [[gnu::always_inline]] void noteKept(std::int64_t line, std::int64_t count = 1)
    {
        if (!m_kept.empty() && m_kept.back().first + m_kept.back().count == line) [[likely]]
            m_kept.back().count += count;
        else
            startKeptRun(line, count);
    }
    [[gnu::noinline]] void startKeptRun(std::int64_t line, std::int64_t count)
    {
        m_kept.push_back({line, count});
    }
    // The last kept line was taken back to be worked on again: the line its text stands on.
    // Until the line is kept again, the one kept before it is the last.
    std::int64_t takeBackKept()
    {
        KeptLines &lines = m_kept.back();
        const std::int64_t line = lines.first + --lines.count;
        if (lines.count == 0)
            m_kept.pop_back();
        m_lastKept = {false, false,
                      m_kept.empty() ? 0 : m_kept.back().first + m_kept.back().count - 1};
        return line;
    }
    void recordHazards(std::int64_t line)
    {
        for (const LineHazard &h : m_lineHazards)
            m_hazards.push_back({h.kind, static_cast<std::size_t>(line), h.column});
    }
    template <LineStore Store> std::size_t roomIn(const Store &store) const;
    // A line kept, made of the lines from `first` to the current one (counted from 1).
    [[gnu::always_inline]] void mapLine(std::int64_t first)
    {
        if (m_lineMap) [[unlikely]]
            m_lineMap->push_back({static_cast<std::uint64_t>(first - 1),
                                  static_cast<std::uint64_t>(m_lines - 1), m_lineChanged});
    }

    const RunRules &m_rules;
    const std::uint64_t m_sizeLimit;
    const bool m_removeBlank;
    bool m_lineChanged = false; // for the line map: the line being kept differs from its source
    ScanState m_state;
    std::int64_t m_lines = 0; // stepped through, this one included
    bool m_changed = false;
    LastKept m_lastKept;
    std::string m_work;   // the line's result
    std::string m_joined; // a line taken back with the rest of the line that continues it
    LineHazards m_lineHazards;
    std::vector<Hazard> m_hazards;
    // The lines kept: a join that takes back the last and leaves nothing of it makes the one
    // before it the last again. Runs of lines, so that lines kept as they are cost no memory.
    std::vector<KeptLines> m_kept;
    static constexpr std::size_t kForgetFrom = 4096; // runs of kept lines
    std::size_t m_forgetFrom = kForgetFrom;
    LineTally m_tally;
    std::vector<RunRecord::Span> *m_lineMap;
};

// The steps of a line that is not blank. Most lines continue no tag: their steps stay in the
// run's loop, with no call but the rules'.
template <LineStore Store>
void LineSteps::workOut(Store &store, std::string_view source, bool tail,
                        const WorkedOutLine *ahead, TextMarks *marks)
{
    if (m_state.pendingTag) [[unlikely]] {
        joinAndWorkOut(store, source, tail, marks);
        return;
    }
    m_lineChanged = false;
    // Worked out ahead from the clear state, and with more room than the line may have: the
    // line is then worked out here, to find where it stops.
    if (ahead && isClear(m_state) && ahead->peakSize <= roomIn(store)) {
        m_state = ahead->endState;
        m_changed = m_changed || ahead->result != source;
        if (m_lineMap) [[unlikely]]
            m_lineChanged = ahead->result != source;
        m_tally.record().add(ahead->events);
        keep(store, ahead->result, nullptr, tail, m_lines);
        return;
    }
    workOutInput(store, source, source, tail, m_lines, 0, nullptr, marks);
}

// The line continues a tag deleted on the line before: what follows the tag's '>' is appended
// to the line above, which is then worked out again as a whole. With no line above, the rest
// stays as the line itself.
template <LineStore Store>
void LineSteps::joinAndWorkOut(Store &store, std::string_view source, bool tail, TextMarks *marks)
{
    std::string_view input;
    std::int64_t textLine = m_lines; // the line the result stands on
    std::size_t joinedAt = 0;        // with a join, where the joined rest begins in the input
    const bool comment = m_state.pendingComment;
    const std::string_view rest = continuedTagRest(source, m_state, m_rules.protect);
    const auto deleted = static_cast<std::int64_t>(source.size() - rest.size());
    if (store.takeLast(m_joined)) {
        joinedAt = m_joined.size();
        m_joined += rest;
        input = m_joined;
        tail = false;
        m_tally.note(Rule::PendingJoin, deleted + 2); // the break goes too
        if (m_lineMap)
            m_lineMap->pop_back();
        // The line above is worked out again: it keeps the hazards found in its source, and
        // those of the joined rest are added.
        textLine = takeBackKept();
    } else {
        input = rest;
        m_tally.note(Rule::PendingJoin, deleted);
    }
    // A comment deleted as far as a '>' that does not close it leaves its rest as text.
    const std::string_view cut = source.substr(0, static_cast<std::size_t>(deleted));
    std::optional<LineHazard> joinHazard;
    if (comment && !m_state.pendingTag && cut.size() >= 3 && !cut.ends_with("-->"))
        joinHazard = LineHazard{HazardKind::CommentTextLeft, joinedAt + 1};
    m_changed = true;
    m_lineChanged = true;
    // Worked out without what is joined now: nothing of it was worked out ahead.
    workOutInput(store, input, source, tail, textLine, joinedAt,
                 joinHazard ? &*joinHazard : nullptr, marks);
}

// The rules of the line that is `input` (its `source` as read, or the line above with the
// rest of it joined from `joinedAt` on), kept on line `textLine`. `joinHazard` is one the join
// left, or null.
template <LineStore Store>
void LineSteps::workOutInput(Store &store, std::string_view input, std::string_view source,
                             bool tail, std::int64_t textLine, std::size_t joinedAt,
                             const LineHazard *joinHazard, TextMarks *marks)
{
    LineRoom room;
    room.maxSize = roomIn(store);
    m_lineHazards.clear();
    if (joinHazard) [[unlikely]]
        m_lineHazards.push_back(*joinHazard);
    // The line is worked out at the end of the store's text where it can be, else apart.
    std::string *out = nullptr;
    if constexpr (InPlaceStore<Store>)
        out = store.lineBuffer(input.size());
    if (out == nullptr) {
        m_work.clear();
        // A store that works lines out in place takes a long line's room and goes on using
        // it: room that no line touched before, made on large pages.
        if constexpr (InPlaceStore<Store>) {
            if (input.size() >= kLargePageFromBytes) [[unlikely]]
                reserveOnLargePages(m_work, input.size() + input.size() / 8 + 4096);
        }
        out = &m_work;
    }
    const std::size_t start = out->size();
    if (!optimizeLine(input, *out, m_state, m_rules, room, &m_lineHazards, &m_tally, marks))
        [[unlikely]] {
        out->resize(start);
        stopAt(room);
    }
    std::string_view result(*out);
    result.remove_prefix(start);
    // In the part of a joined line that was worked out before, what is found again was noted
    // then.
    if (joinedAt > 0) [[unlikely]]
        std::erase_if(m_lineHazards,
                      [joinedAt](const LineHazard &h) { return h.column <= joinedAt; });
    m_changed = m_changed || result != source;
    if (m_lineMap) [[unlikely]]
        m_lineChanged = m_lineChanged || result != source;
    if (!m_lineHazards.empty()) [[unlikely]]
        recordHazards(textLine);
    if constexpr (InPlaceStore<Store>) {
        if (out != &m_work) {
            keepWorked(store, *out, start, tail, textLine);
            return;
        }
    }
    keep(store, m_work, &m_work, tail, textLine);
}

// keep() of the line worked out at the end of the store's text, `text`, from `start` on.
template <InPlaceStore Store>
void LineSteps::keepWorked(Store &store, std::string &text, std::size_t start, bool tail,
                           std::int64_t textLine)
{
    if (text.size() == start && m_removeBlank) {
        m_tally.note(Rule::BlankLines, 2); // the passes took the line's bytes, this its break
        store.drop();
        return;
    }
    mapLine(textLine);
    m_lastKept = {tail, tail && text.size() == start, textLine};
    noteKept(textLine);
    store.keepWorked(start);
}

// A line that the passes emptied is removed under chkES; any other is kept, the bytes of
// `taking` (which holds the line) taken when there are any. `textLine` is the line its text
// stands on.
template <LineStore Store>
void LineSteps::keep(Store &store, std::string_view line, std::string *taking, bool tail,
                     std::int64_t textLine)
{
    if (line.empty() && m_removeBlank) {
        m_tally.note(Rule::BlankLines, 2); // the passes took the line's bytes, this its break
        store.drop();
        return;
    }
    mapLine(textLine);
    m_lastKept = {tail, tail && line.empty(), textLine};
    noteKept(textLine);
    if (taking)
        store.keepTaking(*taking);
    else
        store.keep(line);
}

// What the size limit leaves the current line, once the lines around it are counted.
template <LineStore Store> std::size_t LineSteps::roomIn(const Store &store) const
{
    if (m_sizeLimit == kNoLimit)
        return LineRoom().maxSize;
    const std::uint64_t around = store.bytesAround();
    const std::uint64_t room = around < m_sizeLimit ? m_sizeLimit - around : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(room, LineRoom().maxSize));
}

} // namespace engine
