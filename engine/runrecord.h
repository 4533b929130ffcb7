#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// The rules of a run that change bytes, each counted on its own in the run's record: the
/// built-in passes, the left trim (chkBS), the scanner's rules, the space collapse, the right
/// trim, the removal of blank and emptied lines (chkES) and the joins of a pending tag's rest
/// to the line above. The replacement table's rows are counted by their position.
enum class Rule : std::uint8_t {
    StrongOpen,     ///< chkStoB: <strong> to <b>
    StrongClose,    ///< chkStoB: </strong> to </b>
    EmOpen,         ///< chkEMtoI: <em> to <i>
    EmClose,        ///< chkEMtoI: </em> to </i>
    BlockquoteOpen, ///< chkBQtoUL: <blockquote> to <ul>
    BlockquoteClose,
    PClose,    ///< chkPe: </p> deleted
    LiClose,   ///< chkLIe: </li> deleted
    Nbsp,      ///< chkNBSP: &nbsp; to a space
    FontClose, ///< chkFONT: </font> deleted
    LeftTrim,  ///< chkBS
    YaEscape,  ///< chkJa: a backslash before ya in a script
    SpaceCollapse,
    PTag,    ///< chkP: a tag beginning "<p" deleted
    FontTag, ///< chkFONT: a tag beginning "<font" deleted
    FaceAttribute,
    Comment, ///< chkComment: "<!" markup deleted
    Unquote, ///< chkQuot: a layout attribute's quotes
    RightTrim,
    BlankLines,   ///< chkES: a blank or emptied line removed
    PendingJoin,  ///< a pending tag's rest through its '>' deleted, the line joined above
    LastLineGone, ///< chkScroll: a last line without a break, emptied, leaves the text's count
};

inline constexpr std::size_t kRuleCount = 22;

/// The rule's name in a report: its switch's key, then what it does ("chkStoB <strong>").
const char *ruleName(Rule rule);

/// What one rule did in a run: the bytes it removed from the text's measure (every line
/// counted with CR LF; negative for bytes added) and how many times it acted.
struct RuleFigure
{
    std::int64_t bytes = 0;
    std::uint64_t count = 0;

    bool operator==(const RuleFigure &) const = default;
};

/// One act of a rule, as a piece of work done ahead keeps it until the run takes the work.
struct RuleEvent
{
    std::uint32_t rule = 0; ///< a Rule, or kRuleCount + the table row's position
    std::uint32_t count = 0;
    std::int64_t bytes = 0;
};

/// The run's record of what each rule did. Before minus after, in the measure, is the sum of
/// every rule's bytes; but for a live run with a row whose replacement holds a line break,
/// whose later lines land among the lines that row made.
struct RunRecord
{
    std::array<RuleFigure, kRuleCount> rules{};
    /// By the position among the table's rows, those left out included.
    std::vector<RuleFigure> rows;
    /// Asked for with the run's tuning: for each output line, the first and the last input
    /// line (from 0) it came from, and whether it differs from them (joined, or another text).
    struct Span
    {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        bool changed = false;
        bool operator==(const Span &) const = default;
    };
    std::vector<Span> lineMap;

    /// The sum of every rule's bytes.
    std::int64_t bytesRemoved() const;

    void add(const RuleEvent &event)
    {
        RuleFigure &figure = event.rule < kRuleCount ? rules[event.rule] : row(event.rule);
        figure.bytes += event.bytes;
        figure.count += event.count;
    }
    void add(std::span<const RuleEvent> events)
    {
        for (const RuleEvent &event : events)
            add(event);
    }
    /// Adds `other`'s figures (not its map).
    void add(const RunRecord &other);

    bool operator==(const RunRecord &) const = default;

private:
    RuleFigure &row(std::uint32_t rule);
};

/// Where a run notes what the rules did, line by line: straight into a record, or, for lines
/// worked out ahead of the run, as events to be added when the run takes a line. A tally that
/// is off notes nothing.
class RuleTally
{
public:
    RuleTally() = default;
    explicit RuleTally(RunRecord *record) : m_record(record) {}
    explicit RuleTally(std::vector<RuleEvent> *events) : m_events(events) {}

    void note(Rule rule, std::int64_t bytes, std::uint32_t count = 1)
    {
        noteIndex(static_cast<std::uint32_t>(rule), bytes, count);
    }
    void noteRow(std::size_t tableIndex, std::int64_t bytes, std::uint32_t count)
    {
        noteIndex(static_cast<std::uint32_t>(kRuleCount + tableIndex), bytes, count);
    }
    /// The record the tally adds to, or null.
    RunRecord *record() const { return m_record; }

    /// What work done ahead noted.
    void add(std::span<const RuleEvent> events)
    {
        if (m_record) {
            m_record->add(events);
        } else if (m_events) {
            m_events->insert(m_events->end(), events.begin(), events.end());
        }
    }

private:
    void noteIndex(std::uint32_t index, std::int64_t bytes, std::uint32_t count)
    {
        if (m_record)
            m_record->add(RuleEvent{index, count, bytes});
        else if (m_events)
            m_events->push_back(RuleEvent{index, count, bytes});
    }

    RunRecord *m_record = nullptr;
    std::vector<RuleEvent> *m_events = nullptr;
};

/// What the rules do to the line being worked out, as they act (a few instructions each):
/// straight into the run's record, or gathered and handed on to a tally when the line is done.
class LineTally
{
public:
    /// Gathers for handOn().
    LineTally() = default;
    /// Adds to `record` as the rules act; handOn() then has nothing to do.
    explicit LineTally(RunRecord *record) : m_record(record) {}

    void note(Rule rule, std::int64_t bytes, std::uint32_t count = 1)
    {
        const auto i = static_cast<std::size_t>(rule);
        if (m_record) {
            m_record->rules[i].bytes += bytes;
            m_record->rules[i].count += count;
            return;
        }
        const std::uint32_t bit = std::uint32_t{1} << i;
        if ((m_acted & bit) == 0) {
            m_acted |= bit;
            m_figures[i] = {};
        }
        m_figures[i].bytes += bytes;
        m_figures[i].count += count;
    }
    void noteRow(std::size_t tableIndex, std::int64_t bytes, std::uint32_t count)
    {
        const RuleEvent event{static_cast<std::uint32_t>(kRuleCount + tableIndex), count, bytes};
        if (m_record)
            m_record->add(event);
        else
            m_rows.push_back(event);
    }

    /// Hands what the rules did on to `tally` and starts again.
    void handOn(RuleTally tally)
    {
        if (m_record)
            return; // added as the rules acted
        for (std::uint32_t acted = m_acted; acted != 0; acted &= acted - 1) {
            const auto i = static_cast<std::size_t>(__builtin_ctz(acted));
            tally.note(static_cast<Rule>(i), m_figures[i].bytes,
                       static_cast<std::uint32_t>(m_figures[i].count));
        }
        for (const RuleEvent &row : m_rows)
            tally.noteRow(row.rule - kRuleCount, row.bytes, row.count);
        clear();
    }

    /// Forgets what the rules did.
    void clear()
    {
        m_acted = 0;
        m_rows.clear();
    }

private:
    static_assert(kRuleCount <= 32);
    RunRecord *m_record = nullptr;
    std::uint32_t m_acted = 0; // the rules whose figures below count, by bit
    std::array<RuleFigure, kRuleCount> m_figures;
    std::vector<RuleEvent> m_rows;
};

} // namespace engine
