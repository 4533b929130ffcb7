/*
 * Checks the messages a run shows, byte for byte in Windows-1251, and the helpers that work out
 * the time and the percentage for them. The summary takes an elapsed time already in text form and
 * a whole percentage, so the tests hand it literals, and the functions yielding such values are
 * checked apart from it. No state passes between the tests, so they can run in any order.
 */
#include "engine/cp1251literal.h"
#include "engine/runtexts.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::literals;
using namespace std::chrono_literals;

TEST(RunTexts, ProgressAndSummaryAreTheExactBytes)
{
    // One byte per letter: a space, 11 letters, a colon and a space make 14, where UTF-8 would
    // need 25.
    EXPECT_EQ(std::string(u8" Оптимизация: "_cp).size(), 14u);
    EXPECT_EQ(std::string(u8" Оптимизация заняла: "_cp).size(), 21u);
    EXPECT_EQ(std::string(u8"  Сжатие: "_cp).size(), 10u);
    EXPECT_EQ(progressText(120, 5), std::string(u8" Оптимизация: 120{5}"_cp));
    EXPECT_EQ(summaryText("00:07", 18),
              std::string(u8" Оптимизация заняла: 00:07  Сжатие: 18%"_cp));
    // A negative figure means the text grew, and its minus sign is kept.
    EXPECT_EQ(summaryText("00:00", -50),
              std::string(u8" Оптимизация заняла: 00:00  Сжатие: -50%"_cp));
    // Windows-1251: "О" is 0xCE, "п" 0xEF.
    EXPECT_EQ(progressText(1, 0).substr(0, 3), "\x20\xCE\xEF");
}

TEST(RunTexts, AStoppedRunNamesTheLineTheRowAndTheLimitInWholeMegabytes)
{
    EXPECT_EQ(textTooLargeText(27, 1, 67115712),
              std::string(u8" Прервано: строка 27, замена 1: текст > 64 МБ"_cp));
    // 704.9 MB rounds up; exactly half a megabyte more rounds up too.
    EXPECT_EQ(textTooLargeText(5556, 12, 739108864),
              std::string(u8" Прервано: строка 5556, замена 12: текст > 705 МБ"_cp));
    // 3 MB plus 2^19 bytes is exactly 3.5 MB.
    EXPECT_EQ(textTooLargeText(1, 1, (std::uint64_t{3} << 20) + (1 << 19)),
              std::string(u8" Прервано: строка 1, замена 1: текст > 4 МБ"_cp));
}

TEST(RunTexts, ElapsedTimeIsMinutesAndSecondsOfA24HourClock)
{
    struct Case
    {
        // The microsecond cases convert implicitly only if the clock's tick divides a microsecond
        // evenly.
        std::chrono::system_clock::duration elapsed;
        const char *text;
    } cases[] = {
        {0ms, "00:00"},
        {7s, "00:07"},
        {65s, "01:05"},
        {999ms, "00:00"},                              // whole seconds of the time of day
        {std::chrono::microseconds(1999500), "00:02"}, // 1999.5 ms rounds to 2000 (even)
        {std::chrono::microseconds(999500), "00:01"},  // 999.5 ms rounds up to a second
        {1h + 2min + 3s, "02:03"},                     // the hour field is dropped
        {25h + 1s, "00:01"},                           // modulo 24 hours
        {-7s, "00:07"},                                // the magnitude of a clock going back
    };
    // Two steps show in the table: round to milliseconds, ties to even, then drop the part below a
    // second, so 999 ms stays 00:00 but 999.5 ms gives 00:01.
    for (const Case &c : cases)
        EXPECT_EQ(elapsedTimeText(c.elapsed), c.text) << c.text;
}

TEST(RunTexts, StripHourFieldDropsThroughFirstColon)
{
    EXPECT_EQ(stripHourField("0:00:07"), "00:07");
    EXPECT_EQ(stripHourField("12:01:05 PM"), "01:05 PM");
    // With no colon the text comes back whole.
    EXPECT_EQ(stripHourField("0.00.07"), "0.00.07");
    EXPECT_EQ(stripHourField(""), "");
}

TEST(RunTexts, CompressionFigureRoundsTiesToEven)
{
    struct Case
    {
        std::uint64_t before, after;
        // The share left is rounded first and then taken from 100: 5 of 8 is 62.5, rounded to 62,
        // giving 38.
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
