#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Extra replacements that one pass may make on a line beyond the line's length. A pass whose
/// replacements keep forming new occurrences with the text around them (find "ab", replace
/// "bbaa") would otherwise never end; every realistic pass makes far fewer.
inline constexpr std::size_t kReplacementAllowance = 65536;

/// Replaces every occurrence of `find` (non-empty, in search form) in `line` by `replacement`
/// (deletes it when `replacement` is empty), the line's ASCII capitals matching their small
/// letters. After each change the search starts again from the line's start, so occurrences
/// that a change forms with the text around it are found too. When the replacement's search
/// form itself contains `find`, that restart would never end: the search then resumes right
/// after the inserted text. At most the line's length plus kReplacementAllowance changes are
/// made. Linear in the line's length plus the inserted text. Returns the number of changes.
std::size_t replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement);

/// The same with an explicit limit on the number of changes.
std::size_t replaceEveryOccurrence(std::string &line, std::string_view find,
                                   std::string_view replacement, std::size_t maxReplacements);

/// Position of the first byte at or after `from` whose search form is `folded`, or npos.
std::size_t findFoldedChar(std::string_view line, char folded, std::size_t from);

/// Position of the first occurrence of `find` (search form) in the line's search form at or
/// after `from`, or npos.
std::size_t findFolded(std::string_view line, std::string_view find, std::size_t from = 0);

} // namespace engine
