#pragma once

#include <cstdint>

namespace engine {

/// How much of a text a run saved, in per cent: 100 - round(100 * after / before), the
/// quotient rounded to the nearest integer with ties to the even one. Negative when the text
/// grew; an empty text (before = 0) gives 0.
std::int64_t compressionFigure(std::uint64_t before, std::uint64_t after);

} // namespace engine
