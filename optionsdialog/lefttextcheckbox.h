#pragma once

#include <QCheckBox>

namespace optionsdialog {

/// A check box whose text stands left of the box, the box at its right edge. The text keeps
/// its left-to-right reading ("</li>" stays "</li>", which a right-to-left layout direction
/// would reorder), and a click anywhere on the widget toggles it.
class LeftTextCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace optionsdialog
