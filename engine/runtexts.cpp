#include "runtexts.h"

#include "cp1251literal.h"
#include "optimizationrun.h"

#include <cstdio>

namespace engine {

using namespace literals;

namespace {

__extension__ typedef __int128 Int128;

// Rounds numerator / denominator (denominator > 0) to the nearest integer, ties to even.
std::int64_t roundHalfEven(Int128 numerator, Int128 denominator)
{
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    const Int128 twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return static_cast<std::int64_t>(quotient);
}

} // namespace

std::string progressText(int lineCount, int index)
{
    std::string text(u8" Оптимизация: "_cp);
    text += std::to_string(lineCount);
    text += '{';
    text += std::to_string(index);
    text += '}';
    return text;
}

std::string summaryText(std::string_view elapsed, std::int64_t compressionFigure)
{
    std::string text(u8" Оптимизация заняла: "_cp);
    text += elapsed;
    text += u8"  Сжатие: "_cp;
    text += std::to_string(compressionFigure);
    text += '%';
    return text;
}

std::string summaryText(const RunResult &result)
{
    return summaryText(elapsedTimeText(result.elapsed),
                       compressionFigure(result.lengthBefore, result.lengthAfter));
}

std::string elapsedTimeText(std::chrono::system_clock::duration elapsed)
{
    using namespace std::chrono;
    const auto nanoseconds = duration_cast<std::chrono::nanoseconds>(elapsed).count();
    const std::int64_t magnitude = nanoseconds < 0 ? -nanoseconds : nanoseconds;
    const std::int64_t milliseconds = roundHalfEven(magnitude, 1'000'000);
    const std::int64_t seconds = (milliseconds / 1000) % (24 * 3600);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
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
    return 100 - roundHalfEven(static_cast<Int128>(after) * 100, before);
}

} // namespace engine
