/*
 * Keeps the accounts of a run: sums the bytes removed, merges records, and turns a record's
 * figures into events that RunRecord::add() can replay into another record. Built-in rules have
 * fixed positions, while table rows sit in a vector grown on demand; in an event one numbering
 * covers both, the rows following the built-in rules.
 */
#include "runrecord.h"

namespace engine {

const char *ruleName(Rule rule)
{
    // Indexed by the value of Rule, so the entries must stay in the enum's order.
    static constexpr const char *kNames[kRuleCount] = {
        "chkStoB <strong>",
        "chkStoB </strong>",
        "chkEMtoI <em>",
        "chkEMtoI </em>",
        "chkBQtoUL <blockquote>",
        "chkBQtoUL </blockquote>",
        "chkPe </p>",
        "chkLIe </li>",
        "chkNBSP &nbsp;",
        "chkFONT </font>",
        "chkBS left trim",
        "chkJa escape",
        "space collapse",
        "chkP <p tags",
        "chkFONT <font tags",
        "chkFACE face=",
        "chkComment <!",
        "chkQuot quotes",
        "right trim",
        "chkES blank lines",
        "pending-tag joins",
        "chkScroll emptied last line",
    };
    return kNames[static_cast<std::size_t>(rule)];
}

std::int64_t RunRecord::bytesRemoved() const
{
    std::int64_t sum = 0;
    for (const RuleFigure &figure : rules)
        sum += figure.bytes;
    for (const RuleFigure &figure : rows)
        sum += figure.bytes;
    return sum;
}

void moveIntoEvents(RunRecord &record, std::vector<RuleEvent> &events)
{
    for (std::size_t i = 0; i < kRuleCount; ++i) {
        RuleFigure &figure = record.rules[i];
        // A figure with a count of zero yields no event, but is cleared all the same.
        if (figure.count != 0)
            events.push_back({static_cast<std::uint32_t>(i),
                              static_cast<std::uint32_t>(figure.count), figure.bytes});
        figure = {};
    }
    for (std::size_t i = 0; i < record.rows.size(); ++i) {
        // Row 2 becomes rule 22 + 2 = 24, which add() leads back to row 2.
        if (record.rows[i].count != 0)
            events.push_back({static_cast<std::uint32_t>(kRuleCount + i),
                              static_cast<std::uint32_t>(record.rows[i].count),
                              record.rows[i].bytes});
    }
    record.rows.clear();
}

RuleFigure &RunRecord::row(std::uint32_t rule)
{
    // Needs rule >= kRuleCount, which add() checks first, since the unsigned difference would wrap
    // below it.
    const std::size_t index = rule - kRuleCount;
    if (index >= rows.size())
        rows.resize(index + 1);
    return rows[index];
}

void RunRecord::add(const RunRecord &other)
{
    for (std::size_t i = 0; i < kRuleCount; ++i) {
        rules[i].bytes += other.rules[i].bytes;
        rules[i].count += other.rules[i].count;
    }
    // Grows but never shrinks, so rows that `other` lacks keep their figures.
    if (rows.size() < other.rows.size())
        rows.resize(other.rows.size());
    for (std::size_t i = 0; i < other.rows.size(); ++i) {
        rows[i].bytes += other.rows[i].bytes;
        rows[i].count += other.rows[i].count;
    }
}

} // namespace engine
