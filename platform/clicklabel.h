#pragma once

#include <QLabel>

namespace platform {

/// A label that reports a click with the left button (pressed and released on it), for labels
/// that work as captions or links.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace platform
