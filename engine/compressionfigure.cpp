/*
 * Works out a percentage in exact integers, 128 bits wide so that 100 times a 64-bit size cannot
 * overflow.
 */
#include "compressionfigure.h"

namespace engine {

namespace {

__extension__ typedef __int128 Int128;

// Rounds numerator / denominator (denominator > 0) to the nearest integer, ties to even.
std::int64_t roundHalfEven(Int128 numerator, Int128 denominator)
{
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    // Division truncates toward zero; this turns the quotient into the floor.
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    const Int128 twice = 2 * remainder;
    // With before = 8 and after = 1, 100 / 8 is 12 remainder 4: a tie on an even quotient, so the
    // figure is 88.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<std::int64_t>(quotient);
}

} // namespace

std::int64_t compressionFigure(std::uint64_t before, std::uint64_t after)
{
    if (before == 0)
        return 0;
    return 100 - roundHalfEven(static_cast<Int128>(after) * 100, before);
}

} // namespace engine
