#pragma once

#include "engine/options.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

namespace optionsdialog {

/// The cells of the replacement table: one data row per engine::ReplacementRow, always at least
/// one, in the columns mark, find text and replacement. Each cell is held as the text the user
/// typed and, for the engine, as its Windows-1251 bytes, kept in step at every change.
class ReplacementTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumnCount = 3;

    explicit ReplacementTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// Refuses (returns false) a text that isAllowedCellText rejects.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    /// Puts the texts over the three columns; they are empty until then.
    void setHeaderTexts(const std::array<QString, kColumnCount> &texts);

    /// Replaces every data row by `rows`, bytes decoded from Windows-1251; no rows gives one
    /// empty row.
    void setRows(const std::vector<engine::ReplacementRow> &rows);

    /// The data rows as Windows-1251 bytes, in table order; what a run and a save see.
    const std::vector<engine::ReplacementRow> &rows() const { return m_encoded; }

    QString cellText(int row, int column) const;

    /// Sets one cell; false (and nothing changed) for a text isAllowedCellText rejects.
    bool setCellText(int row, int column, const QString &text);

    /// Appends one empty row at the end.
    void appendEmptyRow();

    /// Moves the texts of every row below `row` up by one and drops the last row. Refused
    /// (false) while only one row is left.
    bool removeRowMovingUp(int row);

    /// A cell text must not hold "|", which ends a cell in the stored table and has no escape
    /// there, nor a line break, which the settings file cannot carry.
    static bool isAllowedCellText(const QString &text);

private:
    using Cells = std::array<QString, kColumnCount>;

    static engine::ReplacementRow encode(const Cells &cells);

    std::vector<Cells> m_cells;
    std::vector<engine::ReplacementRow> m_encoded;
    Cells m_header;
};

} // namespace optionsdialog
