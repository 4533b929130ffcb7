#include "lefttextcheckbox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace optionsdialog {

void LeftTextCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style mirrors the places of box and text for a right-to-left option while the
    // painter, still left-to-right, lays the text out in its normal order.
    option.direction = Qt::RightToLeft;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

bool LeftTextCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

} // namespace optionsdialog
