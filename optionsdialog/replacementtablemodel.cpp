/*
 * Holds the replacement table twice, as QString cells for the view and as Windows-1251 rows for
 * the engine. m_cells and m_encoded have the same length and order, and kRowMembers links a column
 * number to its struct member. Edits come through setData to setCellText, which updates both
 * copies; setRows fills both from stored bytes. The constructor, setRows and removeRowMovingUp
 * each keep at least one row, so row 0 exists at all times.
 */
#include "replacementtablemodel.h"

#include "platform/cp1251codec.h"

namespace optionsdialog {

namespace {

/// The ReplacementRow member of each column, in column order.
constexpr std::array<std::string engine::ReplacementRow::*, ReplacementTableModel::kColumnCount>
    kRowMembers = {
        &engine::ReplacementRow::mark,
        &engine::ReplacementRow::find,
        &engine::ReplacementRow::replacement,
};

} // namespace

// The parenthesised 1 is a size: both vectors start with one empty row.
ReplacementTableModel::ReplacementTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_cells(1), m_encoded(1)
{}

// A valid parent is a cell, and cells of a flat table have no children.
int ReplacementTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_cells.size());
}

int ReplacementTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

// An index outside the table gives an empty value here, before cellText could throw from at().
QVariant ReplacementTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return cellText(index.row(), index.column());
}

bool ReplacementTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    return setCellText(index.row(), index.column(), value.toString());
}

Qt::ItemFlags ReplacementTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ReplacementTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return m_header[static_cast<std::size_t>(section)];
}

void ReplacementTableModel::setHeaderTexts(const std::array<QString, kColumnCount> &texts)
{
    m_header = texts;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void ReplacementTableModel::setRows(const std::vector<engine::ReplacementRow> &rows)
{
    // Rows are inserted and removed rather than the model reset, so the view keeps its column
    // widths and its current cell.
    std::vector<Cells> cells;
    // Everything is decoded into a local copy first, so m_cells and m_encoded stay untouched until
    // the new row count is known.
    for (const engine::ReplacementRow &row : rows) {
        Cells &decoded = cells.emplace_back();
        for (std::size_t column = 0; column < decoded.size(); ++column)
            decoded[column] = platform::decodeCp1251(row.*kRowMembers[column]);
    }
    if (cells.empty())
        cells.emplace_back();

    const int wanted = static_cast<int>(cells.size());
    const int present = rowCount();
    // Only the difference is inserted or removed at the end: going from 2 rows to 5 inserts rows 2
    // to 4, going from 5 to 2 removes rows 2 to 4.
    if (wanted > present) {
        beginInsertRows(QModelIndex(), present, wanted - 1);
        m_cells.resize(cells.size());
        m_encoded.resize(cells.size());
        endInsertRows();
    } else if (wanted < present) {
        beginRemoveRows(QModelIndex(), wanted, present - 1);
        m_cells.resize(cells.size());
        m_encoded.resize(cells.size());
        endRemoveRows();
    }
    for (std::size_t row = 0; row < cells.size(); ++row) {
        // Encoding must precede the move, which may leave cells[row] without its text.
        m_encoded[row] = encode(cells[row]);
        m_cells[row] = std::move(cells[row]);
    }
    // Inserted rows were still empty when endInsertRows announced them, so this signal is what
    // brings their texts into the view. At least one row exists here, so wanted - 1 is never
    // negative.
    emit dataChanged(index(0, 0), index(wanted - 1, kColumnCount - 1),
                     {Qt::DisplayRole, Qt::EditRole});
}

QString ReplacementTableModel::cellText(int row, int column) const
{
    return m_cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

// An unchanged text counts as success but emits nothing, which matters because the editor commits
// at every keystroke and again on Enter. Both copies are written before dataChanged, so a listener
// that calls rows() gets the new bytes. A row or column out of range makes at() throw.
bool ReplacementTableModel::setCellText(int row, int column, const QString &text)
{
    if (!isAllowedCellText(text))
        return false;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    QString &cell = m_cells.at(r).at(c);
    if (cell == text)
        return true;
    cell = text;
    m_encoded[r].*kRowMembers[c] = platform::encodeCp1251(text);
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void ReplacementTableModel::appendEmptyRow()
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_cells.emplace_back();
    m_encoded.emplace_back();
    endInsertRows();
}

// With rows A, B, C, removing row 0 copies B and C up to give B, C, C, and then the last row is
// dropped. Removing the last row skips the loop and only drops it.
bool ReplacementTableModel::removeRowMovingUp(int row)
{
    const int last = rowCount() - 1;
    if (last == 0 || row < 0 || row > last)
        return false;
    // The texts move rather than the row itself, so an editor open on `row` stays where it is
    // and shows the row that follows.
    for (int r = row; r < last; ++r) {
        for (int column = 0; column < kColumnCount; ++column)
            setCellText(r, column, cellText(r + 1, column));
    }
    beginRemoveRows(QModelIndex(), last, last);
    m_cells.pop_back();
    m_encoded.pop_back();
    endRemoveRows();
    return true;
}

// The cell editor's validator asks this while the user types, and setCellText asks again for texts
// from elsewhere. An empty text passes.
bool ReplacementTableModel::isAllowedCellText(const QString &text)
{
    return !text.contains(QLatin1Char('|')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\n'));
}

engine::ReplacementRow ReplacementTableModel::encode(const Cells &cells)
{
    engine::ReplacementRow row;
    for (std::size_t column = 0; column < cells.size(); ++column)
        row.*kRowMembers[column] = platform::encodeCp1251(cells[column]);
    return row;
}

} // namespace optionsdialog
