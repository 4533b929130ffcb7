#pragma once

#include <QGroupBox>

namespace optionsdialog {

/// A group box whose title sits on the top line of its frame, the line running through the
/// middle of the title's height. Children are placed from the box's top-left corner, so
/// contents 14 pixels down stay clear of the frame (a style that puts the title above the
/// frame would run the line through them).
class FramedGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace optionsdialog
