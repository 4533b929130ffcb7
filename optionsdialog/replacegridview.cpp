/*
 * Shows a table at fixed pixel sizes and tells its listeners when the user moves to a cell. The
 * constructor installs the custom header and the delegate that edits and paints the cells;
 * setModel then sizes the columns. The three event overrides share one order: QTableView handles
 * the event first, so the test that decides on cellChosen sees the outcome, and a listener finds
 * the current cell already moved.
 */
#include "replacegridview.h"

#include "replacecelldelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <iterator>

namespace optionsdialog {

namespace {

constexpr int kRowHeight = 15;
// Pixels for columns 0, 1 and 2, 136 in all. The sections are fixed, so the user cannot drag them
// to other widths.
constexpr int kColumnWidths[] = {10, 64, 62};
constexpr int kTextLeftMargin = 2;

/// The header row: as high as a data row, texts left-aligned like the cells' so "x" fits
/// its narrow column; it can be neither clicked nor selected.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        // The smallest allowed section otherwise comes from the style and may exceed the 10-pixel
        // mark column.
        setMinimumSectionSize(1);
        setStretchLastSection(false);
    }

    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), kRowHeight}; }

protected:
    // The style draws only the empty section, since CE_HeaderSection leaves out the label; the
    // text follows by hand with a 2-pixel margin and is clipped, so a long title cannot run into
    // the next column. Without a model the text is empty.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        const QString text =
            model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        painter->save();
        painter->setClipRect(rect);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(kTextLeftMargin, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

} // namespace

ReplaceGridView::ReplaceGridView(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new GridHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setDefaultSectionSize(kColumnWidths[0]);

    setItemDelegate(new ReplaceCellDelegate(this));
    setShowGrid(true);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control, as in the rest of the dialog.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Widths come after the base call because the header has no sections to size until a model
// supplies columns.
void ReplaceGridView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    for (int column = 0; column < static_cast<int>(std::size(kColumnWidths)); ++column)
        setColumnWidth(column, kColumnWidths[column]);
}

// Falling back to 0 suits ReplacementTableModel, which always has a first row.
int ReplaceGridView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : 0;
}

void ReplaceGridView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        emit cellChosen();
}

// Comparing positions keeps typing silent: a key that opens an editor leaves the current cell
// where it was.
void ReplaceGridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    if (currentIndex() != before)
        emit cellChosen();
}

// Enter in an editor closes it with NoHint, so the current cell stays and nothing is emitted.
void ReplaceGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Backtab in the editor move on to the next cell.
    const QModelIndex before = currentIndex();
    QTableView::closeEditor(editor, hint);
    if (currentIndex() != before)
        emit cellChosen();
}

} // namespace optionsdialog
