/*
 * Paints a group box by hand: an etched frame whose top edge runs at half the title's height,
 * broken where the title stands, then the title itself in that gap.
 */
#include "framedgroupbox.h"

#include <QStylePainter>
#include <qdrawutil.h>

namespace optionsdialog {

namespace {

constexpr int kTitleLeft = 8;
constexpr int kTitlePadding = 2;

} // namespace

void FramedGroupBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QString text = title();
    // The gap spans x = 6 to 2 pixels past the text, which starts at x = 8.
    const QRect titleRect(kTitleLeft - kTitlePadding, 0,
                          metrics.horizontalAdvance(text) + 2 * kTitlePadding, metrics.height());

    // Drawn here rather than by the style, which may keep the frame below the title.
    painter.save();
    // Without a title nothing is cut out, so the top edge stays whole.
    if (!text.isEmpty())
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(titleRect)));
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1, 0);
    painter.restore();

    painter.drawItemText(titleRect.adjusted(kTitlePadding, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                         isEnabled(), text, QPalette::WindowText);
}

} // namespace optionsdialog
