#pragma once

#include <QElapsedTimer>

class QWidget;

namespace app {

/// Keeps a window drawn while a long operation holds the event loop: at most every 100 ms
/// it repaints the window and handles the pending window-system events that are not user
/// input (exposures, resizes); input waits until the operation has ended.
class PaintPump
{
public:
    explicit PaintPump(QWidget &window) : m_window(window) {}

    /// True when no repaint happened yet since reset() or the last one is 100 ms old.
    bool isDue() const;

    /// Repaints and handles pending events now.
    void pump();

    /// Makes the next check due at once (the start of an operation).
    void reset() { m_sinceLastPaint.invalidate(); }

private:
    static constexpr qint64 kIntervalMs = 100;

    QWidget &m_window;
    QElapsedTimer m_sinceLastPaint;
};

} // namespace app
