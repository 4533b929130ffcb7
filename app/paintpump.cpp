/*
 * Repaints a busy window on request and tells when the next turn is due, counted from the last
 * pump's end.
 */
#include "paintpump.h"

#include <QCoreApplication>
#include <QWidget>

namespace app {

bool PaintPump::isDue() const
{
    return !m_sinceLastPaint.isValid() || m_sinceLastPaint.elapsed() >= kIntervalMs;
}

void PaintPump::pump()
{
    m_window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceLastPaint.start();
}

} // namespace app
