/*
 * Turns a run's line map into side-by-side rows, steps between groups of changed rows, and marks
 * the differing bytes of a pair of lines. The constructor fills the rows once; nextChange and
 * previousChange only read them, by index. changedBytes and textLines are independent of the rows
 * and work on the text they are given.
 */
#include "runchanges.h"

#include "engine/linebreaks.h"

#include <dtl/dtl.hpp>

#include <algorithm>

namespace app {

RunChanges::RunChanges(const engine::RunRecord &record, std::uint64_t beforeLines)
{
    // The larger count is only a starting capacity: lines found on one side alone can take the
    // rows past it.
    m_rows.reserve(std::max<std::size_t>(beforeLines, record.lineMap.size()));
    std::uint64_t next = 0; // the first line before the run not shown yet
    for (std::uint64_t after = 0; after < record.lineMap.size(); ++after) {
        const engine::RunRecord::Span &span = record.lineMap[after];
        for (; next < span.first; ++next)
            m_rows.push_back({next, kNone, true});
        m_rows.push_back({span.first, after, span.changed});
        for (next = span.first + 1; next <= span.last; ++next)
            m_rows.push_back({next, kNone, true});
    }
    for (; next < beforeLines; ++next)
        m_rows.push_back({next, kNone, true});
}

std::size_t RunChanges::nextChange(std::size_t from) const
{
    // A run of changed rows counts as one change: go past the one `from` is in first.
    std::size_t at = from;
    while (at < m_rows.size() && m_rows[at].changed)
        ++at;
    while (at < m_rows.size() && !m_rows[at].changed)
        ++at;
    // With rows 1, 2 and 4 of five changed, going on from 1 passes 2 and 3 and returns 4; from 4
    // there is nothing further, so 4 comes back.
    return at < m_rows.size() ? at : from;
}

std::size_t RunChanges::previousChange(std::size_t from) const
{
    if (from >= m_rows.size())
        return from;
    // Back to the start of the change `from` is in, past the unchanged rows before it, then
    // to the start of the change found there.
    std::size_t at = from;
    while (at > 0 && m_rows[at].changed && m_rows[at - 1].changed)
        --at;
    while (at > 0 && !m_rows[at - 1].changed)
        --at;
    // No change lies before the one `from` is in, so the position stays as it was, even when
    // `from` is in the middle of that change.
    if (at == 0)
        return from;
    --at;
    while (at > 0 && m_rows[at - 1].changed)
        --at;
    return at;
}

ChangedBytes changedBytes(std::string_view before, std::string_view after, std::size_t longest)
{
    ChangedBytes marked;
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach into the prefix. For "aa" and "aaa" the prefix is 2 and the suffix
    // 0, which leaves [2, 2) before and [2, 3) after.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    marked.beforeBegin = marked.afterBegin = prefix;
    marked.beforeEnd = before.size() - suffix;
    marked.afterEnd = after.size() - suffix;
    marked.beforeMarks.assign(before.size(), false);
    marked.afterMarks.assign(after.size(), false);
    const std::string_view middleBefore =
        before.substr(prefix, marked.beforeEnd - marked.beforeBegin);
    const std::string_view middleAfter = after.substr(prefix, marked.afterEnd - marked.afterBegin);
    // With one side empty there is nothing to match, and past `longest` the diff is not run; both
    // cases mark the whole middle.
    if (middleBefore.size() > longest || middleAfter.size() > longest || middleBefore.empty() ||
        middleAfter.empty()) {
        std::fill(marked.beforeMarks.begin() + prefix,
                  marked.beforeMarks.begin() + marked.beforeEnd, true);
        std::fill(marked.afterMarks.begin() + prefix, marked.afterMarks.begin() + marked.afterEnd,
                  true);
        return marked;
    }
    using Bytes = std::vector<char>;
    const Bytes a(middleBefore.begin(), middleBefore.end());
    const Bytes b(middleAfter.begin(), middleAfter.end());
    dtl::Diff<char, Bytes> diff(a, b);
    diff.onUnserious();
    diff.compose();
    for (const auto &[c, info] : diff.getSes().getSequence()) {
        (void)c;
        // dtl counts positions from 1 within the middle parts, hence the minus 1, and the prefix
        // brings them back to positions in the full line.
        if (info.type == dtl::SES_DELETE)
            marked.beforeMarks[prefix + static_cast<std::size_t>(info.beforeIdx) - 1] = true;
        else if (info.type == dtl::SES_ADD)
            marked.afterMarks[prefix + static_cast<std::size_t>(info.afterIdx) - 1] = true;
    }
    return marked;
}

std::vector<std::string_view> textLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // An empty text gives no lines. The loop ends only because each line's `next` lies beyond its
    // start.
    for (std::size_t at = 0; at < text.size();) {
        const engine::LineSpan line = engine::lineAt(text, at);
        lines.push_back(line.text);
        at = line.next;
    }
    return lines;
}

} // namespace app
