// The status line's texts of a run, worded by the window from the numbers the run reports.
#include "app/runstatus.h"
#include "engine/optimizationrun.h"
#include "platform/cp1251codec.h"
#include "tests/support/cp1251literal.h"

#include <gtest/gtest.h>

using namespace app;
using namespace testsupport::literals;
using namespace std::chrono_literals;

namespace {

// Fills in the three numbers the summary is worded from and leaves the rest of the result at its
// defaults, so no hazards are reported unless a test adds them.
engine::RunResult resultOf(std::chrono::system_clock::duration elapsed, std::uint64_t before,
                           std::uint64_t after)
{
    engine::RunResult result;
    result.elapsed = elapsed;
    result.lengthBefore = before;
    result.lengthAfter = after;
    return result;
}

} // namespace

TEST(RunStatus, ProgressAndSummaryAreTheExactTexts)
{
    EXPECT_EQ(progressText(120, 5), QStringLiteral(" Оптимизация: 120{5}"));
    // The percentage is the share of the old length that was saved: from 100 to 82 is 18%. A text
    // that grew gives a negative number, so 4 to 6 is -50%.
    EXPECT_EQ(summaryText(resultOf(7s, 100, 82)),
              QStringLiteral(" Оптимизация заняла: 00:07  Сжатие: 18%"));
    EXPECT_EQ(summaryText(resultOf(0s, 4, 6)),
              QStringLiteral(" Оптимизация заняла: 00:00  Сжатие: -50%"));
    EXPECT_EQ(summaryText(resultOf(65s, 4, 4)),
              QStringLiteral(" Оптимизация заняла: 01:05  Сжатие: 0%"));
    // With a length of zero before the run there is nothing to divide by, and the text says 0%.
    EXPECT_EQ(summaryText(resultOf(0s, 0, 0)),
              QStringLiteral(" Оптимизация заняла: 00:00  Сжатие: 0%"))
        << "an empty document";
    // The same characters as the Windows-1251 bytes of the labels: "О" is 0xCE, "п" 0xEF.
    EXPECT_EQ(platform::encodeCp1251(progressText(1, 0)).substr(0, 3), "\x20\xCE\xEF");
    EXPECT_EQ(platform::encodeCp1251(progressText(120, 5)),
              std::string(u8" Оптимизация: 120{5}"_cp));
    EXPECT_EQ(platform::encodeCp1251(summaryText(resultOf(7s, 100, 82))),
              std::string(u8" Оптимизация заняла: 00:07  Сжатие: 18%"_cp));
    // The lengths pin the spaces around the labels, which are easily lost in an edit: one space,
    // eleven letters, a colon and a space make 14.
    EXPECT_EQ(QStringLiteral(" Оптимизация: ").size(), 14);
    EXPECT_EQ(QStringLiteral(" Оптимизация заняла: ").size(), 21);
    EXPECT_EQ(QStringLiteral("  Сжатие: ").size(), 10);
}

TEST(RunStatus, ARunThatFoundHazardsEndsItsSummaryWithTheirNumber)
{
    engine::RunResult result = resultOf(7s, 100, 82);
    // Each entry counts, even when its kind has occurred before: one Doctype and two TagNotP make
    // 3.
    result.hazards = {{engine::HazardKind::Doctype, 1, 1},
                      {engine::HazardKind::TagNotP, 3, 1},
                      {engine::HazardKind::TagNotP, 4, 9}};
    EXPECT_EQ(summaryText(result),
              QStringLiteral(" Оптимизация заняла: 00:07  Сжатие: 18%  Опасных мест: 3"));
    EXPECT_EQ(platform::encodeCp1251(summaryText(result)),
              std::string(u8" Оптимизация заняла: 00:07  Сжатие: 18%  Опасных мест: 3"_cp));
}

TEST(RunStatus, AStoppedRunNamesTheLineTheRowAndTheLimitInWholeMegabytes)
{
    // 64 MB are 67108864 bytes; the 6848 bytes above that vanish in the rounding.
    EXPECT_EQ(textTooLargeText(27, 1, 67115712),
              QStringLiteral(" Прервано: строка 27, замена 1: текст > 64 МБ"));
    // 704.9 MB rounds up; exactly half a megabyte more rounds up too.
    EXPECT_EQ(textTooLargeText(5556, 12, 739108864),
              QStringLiteral(" Прервано: строка 5556, замена 12: текст > 705 МБ"));
    // Three megabytes and 524288 bytes are exactly 3.5 MB, shown as 4.
    EXPECT_EQ(textTooLargeText(1, 1, (std::uint64_t{3} << 20) + (1 << 19)),
              QStringLiteral(" Прервано: строка 1, замена 1: текст > 4 МБ"));
    EXPECT_EQ(platform::encodeCp1251(textTooLargeText(27, 1, 67115712)),
              std::string(u8" Прервано: строка 27, замена 1: текст > 64 МБ"_cp));
}

TEST(RunStatus, ARunStoppedByARowThatRunsOutOfWorkNamesTheLineAndTheRow)
{
    // Same opening as the size message, with line and row in the same order, but without a limit,
    // since no size is involved here.
    EXPECT_EQ(passOutOfWorkText(1, 3),
              QStringLiteral(" Прервано: строка 1, замена 3: слишком много замен"));
}

TEST(RunStatus, ElapsedTimeIsMinutesAndSecondsOfA24HourClock)
{
    // The time is rounded to whole milliseconds first and then cut to whole seconds. So 999 ms is
    // still 00:00, while 999.5 ms becomes 1000 ms and shows as 00:01.
    struct Case
    {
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
    // The expected text doubles as the label of a failing case.
    for (const Case &c : cases)
        EXPECT_EQ(elapsedTimeText(c.elapsed), QString::fromLatin1(c.text)) << c.text;
}

TEST(RunStatus, StripHourFieldDropsThroughFirstColon)
{
    // Everything up to and including the first colon goes, whatever the number of hour digits, and
    // the rest stays as it is, a trailing "PM" too. Text without a colon comes back unchanged.
    EXPECT_EQ(stripHourField(QStringLiteral("0:00:07")), QStringLiteral("00:07"));
    EXPECT_EQ(stripHourField(QStringLiteral("12:01:05 PM")), QStringLiteral("01:05 PM"));
    EXPECT_EQ(stripHourField(QStringLiteral("0.00.07")), QStringLiteral("0.00.07"));
    EXPECT_EQ(stripHourField(QString()), QString());
}
