#pragma once

#include <QTableView>

namespace optionsdialog {

/// The replacement table's grid: a fixed header row over three columns, 15-pixel rows, a
/// vertical scroll bar only, cells edited in place as typed and ranges selectable.
class ReplaceGridView : public QTableView
{
    Q_OBJECT

public:
    explicit ReplaceGridView(QWidget *parent = nullptr);

    /// Sets the model and gives its three columns their widths.
    void setModel(QAbstractItemModel *model) override;

    /// The row of the current cell, the first data row when there is no current cell.
    int currentRow() const;

signals:
    /// The user put the current cell on a data cell with the mouse, or moved the current cell
    /// with the keyboard. Not for typing into a cell, nor for a click on the header.
    void cellChosen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};

} // namespace optionsdialog
