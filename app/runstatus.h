#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace engine {
struct RunResult;
}

namespace app {

/// The status line during a run: " Оптимизация: " + line count + "{" + current index + "}".
QString progressText(int lineCount, int index);

/// The status line after a run: " Оптимизация заняла: " + elapsedTimeText + "  Сжатие: " +
/// the compression figure of its lengths + "%", and after a run that found hazards
/// "  Опасных мест: " + their number. The count ends the same field rather than taking one of
/// its own, so that it goes when the next text replaces the summary.
QString summaryText(const engine::RunResult &result);

/// The status line of a run stopped at a table row that would have made the text too large:
/// " Прервано: строка " + line + ", замена " + row + ": текст > " + limit in whole MB (2^20
/// bytes, rounded) + " МБ". Short, so that a window of its first size shows it whole.
QString textTooLargeText(std::int64_t line, std::int64_t row, std::uint64_t limit);

/// The status line of a run stopped at a table row that ran out of its work budget before it
/// ended: " Прервано: строка " + line + ", замена " + row + ": слишком много замен".
QString passOutOfWorkText(std::int64_t line, std::int64_t row);

/// The magnitude of a duration rounded to whole milliseconds (ties to even), shown as a time of
/// day in the 24-hour form H:MM:SS (modulo 24 hours) with the hour field removed: "00:07".
QString elapsedTimeText(std::chrono::system_clock::duration elapsed);

/// Everything after the first ':'; a text without ':' comes back unchanged.
QString stripHourField(const QString &text);

} // namespace app
