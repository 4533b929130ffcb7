/*
 * Runs compressionFigure over a table of sizes before and after, comparing each result with the
 * whole percentage removed.
 */
#include "engine/compressionfigure.h"

#include <gtest/gtest.h>

using engine::compressionFigure;

TEST(CompressionFigure, RoundsTiesToEven)
{
    // For a non-empty document the figure is 100 minus the rounded share kept: 8 to 5 keeps 62.5,
    // rounded to 62, giving 38.
    struct Case
    {
        std::uint64_t before, after;
        std::int64_t figure;
    } cases[] = {
        {8, 5, 38},    // 62.5 -> 62
        {8, 3, 62},    // 37.5 -> 38
        {4, 6, -50},   // grew
        {10, 0, 100},  // everything removed
        {200, 1, 100}, // 0.5 -> 0
        {200, 3, 98},  // 1.5 -> 2
        {3, 2, 33},    // 66.67 -> 67
        {0, 0, 0},     // empty document
        {1000000000000ull, 999999999999ull, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compressionFigure(c.before, c.after), c.figure) << c.before << " " << c.after;
}
