#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// The first position i in [from, size) at which the three bytes text[i, i + 3), their ASCII
/// capitals folded, are how one of the built-in passes' texts begins; size when there is none.
/// Every occurrence of a pass's text begins at such a position, and most '<' of a page ("<td",
/// "</a") begin none.
std::size_t findPassStart(const char *text, std::size_t from, std::size_t size);

/// The same, a byte at a time: the form that the vector search must agree with.
std::size_t findPassStartScalar(const char *text, std::size_t from, std::size_t size);

/// The positions that passStartsIn() reports on at once.
inline constexpr std::size_t kPassStartWindow = 64;

/// The bytes from a position that tell whether a pass's text may begin there.
inline constexpr std::size_t kPassStartBytes = 3;

/// Where findPassStart() would stop among the kPassStartWindow positions from `at`: bit i set
/// for position at + i. Only the bytes from `at` on decide it.
std::uint64_t passStartsIn(const char *text, std::size_t at, std::size_t size);

/// The same, a byte at a time.
std::uint64_t passStartsInScalar(const char *text, std::size_t at, std::size_t size);

/// The windows of `words` times kPassStartWindow positions from `at` on, read in one walk:
/// starts[k] is passStartsIn(text, at + k * kPassStartWindow, size), and breaks[k] has bit i
/// set when the byte at at + k * kPassStartWindow + i is a CR or an LF (none past `size`).
/// With `starts` null, the breaks alone.
void textMarksIn(const char *text, std::size_t size, std::size_t at, std::size_t words,
                 std::uint64_t *starts, std::uint64_t *breaks);

enum class StopForm;

/// textMarksIn() in the given form of the stop search (StopForm), which must run here
/// (stopFormRuns()): the forms are tested against each other on one processor.
void textMarksInForm(StopForm form, const char *text, std::size_t size, std::size_t at,
                     std::size_t words, std::uint64_t *starts, std::uint64_t *breaks);

/// The same, a byte at a time.
void textMarksInScalar(const char *text, std::size_t size, std::size_t at, std::size_t words,
                       std::uint64_t *starts, std::uint64_t *breaks);

} // namespace engine
