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
    /// Clears the figures (not the map).
    void clearFigures()
    {
        rules.fill({});
        rows.clear();
    }

    bool operator==(const RunRecord &) const = default;

private:
    RuleFigure &row(std::uint32_t rule);
};

/// Where the rules of a run add what they do, as they act: a few instructions each.
class LineTally
{
public:
    explicit LineTally(RunRecord &record) : m_record(&record) {}

    void note(Rule rule, std::int64_t bytes, std::uint32_t count = 1)
    {
        RuleFigure &figure = m_record->rules[static_cast<std::size_t>(rule)];
        figure.bytes += bytes;
        figure.count += count;
    }
    void noteRow(std::size_t tableIndex, std::int64_t bytes, std::uint32_t count)
    {
        m_record->add(RuleEvent{static_cast<std::uint32_t>(kRuleCount + tableIndex), count, bytes});
    }

    RunRecord &record() const { return *m_record; }

private:
    RunRecord *m_record;
};

/// The figures of `record` (not its map) as events, appended to `events`; the record's figures
/// are then cleared, for the next line worked out ahead.
void moveIntoEvents(RunRecord &record, std::vector<RuleEvent> &events);

} // namespace engine
