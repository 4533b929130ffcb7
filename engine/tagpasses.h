#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "runrecord.h"

namespace engine {

struct RunRules;
class TextMarks;

/// How long the replacement table may make a line, and what its rows made of it.
struct LineRoom
{
    static constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

    /// No row may make the line longer than this.
    std::size_t maxSize = std::numeric_limits<std::size_t>::max();
    /// The longest the line was after any row.
    std::size_t peak = 0;
    /// The index among the table's rows of the row that stopped: it would have made the line
    /// longer, or it ran out of work (outOfWork) before it ended.
    std::size_t stoppedRow = kNoRow;
    bool outOfWork = false;
};

/// Rewrites one line as a whole: the strong, em and blockquote substitutions, the replacement
/// table row by row, the left trim, the deletion of closing p, li and font tags and the
/// &nbsp; substitution, each under its switch and in that order, within `room`. When a row
/// would make the line too long, or runs out of its work budget, it stops there and false
/// comes back; the line then holds unfinished work. A piece of a line that does not begin it
/// (`lineStart` false) keeps its leading blanks.
bool applyTagPasses(std::string &line, const RunRules &rules, LineRoom &room, bool lineStart = true,
                    LineTally *tally = nullptr);

/// The same of `source`, the result appended to `line`, which must not hold `source`'s bytes:
/// each byte of a line that the passes leave whole is copied once. When `source` lies in the
/// text of `marks`, the passes' texts are looked for where those say they may begin.
bool applyTagPasses(std::string_view source, std::string &line, const RunRules &rules,
                    LineRoom &room, bool lineStart = true, LineTally *tally = nullptr,
                    TextMarks *marks = nullptr);

} // namespace engine
