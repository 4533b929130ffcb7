/*
 * Composes the Russian status-line texts for a run in progress, a finished run and the two ways a
 * run is stopped. Each function builds its string from its arguments alone and keeps no state.
 * summaryText takes its time from elapsedTimeText, which in turn drops the hours through
 * stripHourField.
 */
#include "runstatus.h"

#include "engine/compressionfigure.h"
#include "engine/optimizationrun.h"

namespace app {

QString progressText(int lineCount, int index)
{
    return QStringLiteral(" Оптимизация: ") + QString::number(lineCount) + u'{' +
           QString::number(index) + u'}';
}

QString summaryText(const engine::RunResult &result)
{
    QString text =
        QStringLiteral(" Оптимизация заняла: ") + elapsedTimeText(result.elapsed) +
        QStringLiteral("  Сжатие: ") +
        QString::number(engine::compressionFigure(result.lengthBefore, result.lengthAfter)) + u'%';
    if (!result.hazards.empty())
        text += QStringLiteral("  Опасных мест: ") + QString::number(result.hazards.size());
    return text;
}

QString textTooLargeText(std::int64_t line, std::int64_t row, std::uint64_t limit)
{
    // Adding 2^19 before the shift rounds to the nearest MB, halves upward: 1572864 bytes (1.5 MB)
    // become 2.
    return QStringLiteral(" Прервано: строка ") + QString::number(line) +
           QStringLiteral(", замена ") + QString::number(row) + QStringLiteral(": текст > ") +
           QString::number((limit + (1 << 19)) >> 20) + QStringLiteral(" МБ");
}

QString passOutOfWorkText(std::int64_t line, std::int64_t row)
{
    return QStringLiteral(" Прервано: строка ") + QString::number(line) +
           QStringLiteral(", замена ") + QString::number(row) +
           QStringLiteral(": слишком много замен");
}

QString elapsedTimeText(std::chrono::system_clock::duration elapsed)
{
    using namespace std::chrono;
    // std::chrono::round rounds halves to the even neighbour.
    const milliseconds rounded = round<milliseconds>(abs(duration_cast<nanoseconds>(elapsed)));
    // Milliseconds are rounded but seconds are cut: 999.6 ms becomes 1000 ms and shows "00:01",
    // while 1999 ms also shows "00:01". 3725 s is 1:02:05 and shows "02:05", so whole hours do not
    // appear.
    const long long seconds = rounded.count() / 1000 % (24 * 3600);
    return stripHourField(QString::asprintf("%d:%02d:%02d", static_cast<int>(seconds / 3600),
                                            static_cast<int>(seconds / 60 % 60),
                                            static_cast<int>(seconds % 60)));
}

QString stripHourField(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? text : text.mid(colon + 1);
}

} // namespace app
