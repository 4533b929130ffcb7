#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace engine {

/// The work, in bytes, that one pass may spend on a line of `lineLength` bytes that may grow
/// to `maxLineSize`; every replacement spends the find text's length plus the replacement's.
/// A pass ends on its own unless its replacements keep forming new occurrences with the text
/// around them (find "ab", replace "bbaa"): the budget stops only such a pass.
///
/// A longer replacement grows the line by a byte or more at every change, so the room it may
/// grow into bounds it: within a finite `maxLineSize` its budget covers every change up to
/// that size, and it either ends or reaches the size. Without one, it gets the line's length
/// plus 64 K changes. A shorter replacement shrinks the line at every change, and one that
/// contains its find text is never searched again: the line's length plus 64 K changes end
/// them. A replacement of the same length is the one shape whose end may take quadratically
/// many changes (find "ba", replace "ab" sorts the line: n²/4), so it gets twice the square of
/// the line's length, up to 64 KB, on top: every such pass that ends on a line of up to 64 KB
/// ends.
std::size_t passWorkBudget(std::size_t lineLength, std::string_view find,
                           std::string_view replacement,
                           std::size_t maxLineSize = std::numeric_limits<std::size_t>::max());

/// Bounds one pass: the work it may spend and the longest the line may grow.
struct PassLimits
{
    std::size_t work = 0;
    std::size_t maxLineSize = std::numeric_limits<std::size_t>::max();
};

/// How a pass ended.
struct PassOutcome
{
    std::size_t replacements = 0;
    /// A replacement would have made the line longer than PassLimits::maxLineSize; the pass
    /// stopped before it and the line holds unfinished work.
    bool tooLarge = false;
    /// The work ran out with an occurrence left; the line holds unfinished work.
    bool outOfWork = false;
};

/// Replaces every occurrence of `find` (non-empty, in search form) in `line` by `replacement`
/// (deletes it when `replacement` is empty), the line's ASCII capitals matching their small
/// letters. After each change the search starts again from the line's start, so occurrences
/// that a change forms with the text around it are found too. When the replacement's search
/// form itself contains `find`, that restart would never end: the search then resumes right
/// after the inserted text. Spends at most passWorkBudget() of the line. Linear in the line's
/// length plus the inserted text. Returns the number of changes.
std::size_t replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement);

/// The same within explicit limits. When the work runs out the pass stops (outOfWork), the
/// rest of the line as it stands.
PassOutcome replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement, const PassLimits &limits);

/// Position of the first occurrence of `find` (search form) in the line's search form at or
/// after `from`, or npos. Linear in the length of the line.
std::size_t findFolded(std::string_view line, std::string_view find, std::size_t from = 0);

} // namespace engine
