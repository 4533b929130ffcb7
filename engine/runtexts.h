#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct RunResult;

/// " Оптимизация: " + line count + "{" + current index + "}", Windows-1251 bytes.
std::string progressText(int lineCount, int index);

/// " Оптимизация заняла: " + elapsed time + "  Сжатие: " + figure + "%", Windows-1251 bytes.
std::string summaryText(std::string_view elapsed, std::int64_t compressionFigure);

/// The status line's text after a run: its elapsed time and the compression of its lengths.
std::string summaryText(const RunResult &result);

/// " Прервано: строка " + line + ", замена " + row + ": текст > " + limit in whole MB (2^20
/// bytes, rounded) + " МБ", Windows-1251 bytes: the run stopped at a table row that would have
/// made the text too large (TextTooLargeError). Short, so that the status line of a window of
/// its first size shows it whole.
std::string textTooLargeText(std::int64_t line, std::int64_t row, std::uint64_t limit);

/// The magnitude of a duration rounded to whole milliseconds (ties to even), shown as a time of
/// day in the 24-hour form H:MM:SS (modulo 24 hours) with the hour field removed: "00:07".
std::string elapsedTimeText(std::chrono::system_clock::duration elapsed);

/// Everything after the first ':'; a text without ':' comes back unchanged.
std::string_view stripHourField(std::string_view text);

/// 100 - round(100 * after / before), the quotient rounded to the nearest integer with ties to
/// the even one. An empty document (before = 0) gives 0.
std::int64_t compressionFigure(std::uint64_t before, std::uint64_t after);

} // namespace engine
