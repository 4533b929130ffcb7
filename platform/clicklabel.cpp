/*
 * Turns a left-button press followed by a release inside the label into one clicked() signal, with
 * m_pressed carrying the press over to the release.
 */
#include "clicklabel.h"

#include <QMouseEvent>

namespace platform {

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

} // namespace platform
