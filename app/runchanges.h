#pragma once

#include "engine/runrecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// The rows of a run's changes, side by side: each row shows a line from before the run on the
/// left, a line after it on the right, or both. Built from the run's line map alone, without
/// reading the lines, so that it is made at once on any page: a line kept stands beside its
/// first source line (the other lines joined to it follow with nothing on the right), and a
/// removed line stands alone on the left.
class RunChanges
{
public:
    static constexpr std::uint64_t kNone = UINT64_MAX;

    struct Row
    {
        std::uint64_t before = kNone; ///< the line before the run, from 0, or kNone
        std::uint64_t after = kNone;  ///< the line after the run, from 0, or kNone
        bool changed = false;
    };

    /// The rows of a run over `beforeLines` lines whose record holds the line map.
    RunChanges(const engine::RunRecord &record, std::uint64_t beforeLines);

    std::size_t rowCount() const { return m_rows.size(); }
    const Row &row(std::size_t index) const { return m_rows[index]; }

    /// The first changed row after `from`, or the first before it going backward; `from`
    /// itself when there is none.
    std::size_t nextChange(std::size_t from) const;
    std::size_t previousChange(std::size_t from) const;

private:
    std::vector<Row> m_rows;
};

/// The bytes of `before` and `after` that differ, as [begin, end) in each: everything but the
/// bytes they share, found by a diff of their characters up to `longest` bytes a line; a longer
/// line is marked whole.
struct ChangedBytes
{
    std::size_t beforeBegin = 0, beforeEnd = 0;
    std::size_t afterBegin = 0, afterEnd = 0;
    /// With the diff: each byte of the two lines, true when it is not in common.
    std::vector<bool> beforeMarks;
    std::vector<bool> afterMarks;
};
ChangedBytes changedBytes(std::string_view before, std::string_view after,
                          std::size_t longest = 4096);

/// The lines of a text as a document has them (CR LF, a lone CR and a lone LF each end one),
/// as views into it.
std::vector<std::string_view> textLines(std::string_view text);

} // namespace app
