/*
 * Builds the status line's texts for a run: its progress, its summary and its stop at an oversized
 * text. The labels are Windows-1251 constants to which digits and ASCII signs are appended, so the
 * results are bytes in that encoding. The summary takes its time and its percentage from the
 * helpers further down, which share one ties-to-even rounding.
 */
#include "runtexts.h"

#include "cp1251literal.h"
#include "optimizationrun.h"

#include <cstdio>

namespace engine {

namespace {

// The texts as named constants rather than through the _cp literal operator, whose use in an
// initializer crashes clang 14 (the compiler of the fuzzing build).
constexpr Cp1251Literal kProgressLabel(u8" Оптимизация: ");
constexpr Cp1251Literal kElapsedLabel(u8" Оптимизация заняла: ");
constexpr Cp1251Literal kCompressionLabel(u8"  Сжатие: ");
constexpr Cp1251Literal kStoppedLabel(u8" Прервано: строка ");
constexpr Cp1251Literal kStoppedRowLabel(u8", замена ");
constexpr Cp1251Literal kStoppedLimitLabel(u8": текст > ");
constexpr Cp1251Literal kMegabytesLabel(u8" МБ");

// 128 bits wide so that a 64-bit length times 100 cannot overflow in compressionFigure().
__extension__ typedef __int128 Int128;

// Rounds numerator / denominator (denominator > 0) to the nearest integer, ties to even.
std::int64_t roundHalfEven(Int128 numerator, Int128 denominator)
{
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    // Division truncates toward zero, so a negative remainder is brought into [0, denominator) and
    // the quotient down to the floor: -5 / 2 gives -2 rest -1, then -3 rest 1.
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    const Int128 twice = 2 * remainder;
    // Past the half rounds up, and an exact half only from an odd quotient: 2.5 stays 2, 3.5
    // becomes 4.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<std::int64_t>(quotient);
}

} // namespace

std::string progressText(int lineCount, int index)
{
    std::string text(kProgressLabel.view());
    text += std::to_string(lineCount);
    text += '{';
    text += std::to_string(index);
    text += '}';
    return text;
}

std::string summaryText(std::string_view elapsed, std::int64_t compressionFigure)
{
    std::string text(kElapsedLabel.view());
    text += elapsed;
    text += kCompressionLabel.view();
    text += std::to_string(compressionFigure);
    text += '%';
    return text;
}

std::string summaryText(const RunResult &result)
{
    return summaryText(elapsedTimeText(result.elapsed),
                       compressionFigure(result.lengthBefore, result.lengthAfter));
}

std::string textTooLargeText(std::int64_t line, std::int64_t row, std::uint64_t limit)
{
    std::string text(kStoppedLabel.view());
    text += std::to_string(line);
    text += kStoppedRowLabel.view();
    text += std::to_string(row);
    text += kStoppedLimitLabel.view();
    // Adding half of 2^20 before the shift rounds to the nearest whole, halves upward: 1572864
    // bytes (1.5 MB) show as 2.
    text += std::to_string((limit + (1 << 19)) >> 20);
    text += kMegabytesLabel.view();
    return text;
}

std::string elapsedTimeText(std::chrono::system_clock::duration elapsed)
{
    using namespace std::chrono;
    const auto nanoseconds = duration_cast<std::chrono::nanoseconds>(elapsed).count();
    const std::int64_t magnitude = nanoseconds < 0 ? -nanoseconds : nanoseconds;
    const std::int64_t milliseconds = roundHalfEven(magnitude, 1'000'000);
    // Whole seconds are cut, not rounded, from the rounded milliseconds: 7999 ms shows as 7 s, and
    // 25 hours wrap to 1.
    const std::int64_t seconds = (milliseconds / 1000) % (24 * 3600);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    // The view points into the local buffer, so it is copied before returning; 3725 s goes from
    // "1:02:05" to "02:05".
    return std::string(stripHourField(text));
}

std::string_view stripHourField(std::string_view text)
{
    const auto colon = text.find(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

std::int64_t compressionFigure(std::uint64_t before, std::uint64_t after)
{
    if (before == 0)
        return 0;
    // Negative when the text grew: 100 to 150 bytes gives -50. For 200 to 151 the quotient 75.5 is
    // a tie and goes to 76, giving 24.
    return 100 - roundHalfEven(static_cast<Int128>(after) * 100, before);
}

} // namespace engine
