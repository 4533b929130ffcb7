#pragma once

#include <QStyledItemDelegate>

namespace optionsdialog {

/// The in-place editor of the replacement table: a single-line editor that puts every change
/// into the cell at once (a run or a table command sees the text as typed), refuses text that
/// the stored table cannot hold ("|", line breaks) and draws cells compactly, with a small left
/// margin and no eliding, so the 10-pixel mark column still shows its "x".
class ReplaceCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

} // namespace optionsdialog
