#pragma once

#include <cstddef>

namespace engine {

/// The first position i in [from, size) at which the three bytes text[i, i + 3), their ASCII
/// capitals folded, are how one of the built-in passes' texts begins; size when there is none.
/// Every occurrence of a pass's text begins at such a position, and most '<' of a page ("<td",
/// "</a") begin none.
std::size_t findPassStart(const char *text, std::size_t from, std::size_t size);

/// The same, a byte at a time: the form that the vector search must agree with.
std::size_t findPassStartScalar(const char *text, std::size_t from, std::size_t size);

} // namespace engine
