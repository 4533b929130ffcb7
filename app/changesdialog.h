#pragma once

#include "changesview.h"

#include "engine/hazard.h"
#include "engine/runrecord.h"

#include <QDialog>

#include <string>
#include <vector>

class QTableWidget;

namespace app {

/// The rule table of a run or a batch: each rule that acted, with the bytes it removed (of the
/// text counted with CR LF line ends; negative for bytes added) and how often it acted.
QTableWidget *ruleTable(const engine::RunRecord &record, QWidget *parent);

/// The hazards of a run, one a row: line, column, what stands there (in words, with the
/// hazard's short name) and the rule.
QTableWidget *hazardTable(const std::vector<engine::Hazard> &hazards, QWidget *parent);

/// "Оптимизация → Изменения…": the last run's changes side by side above its rule table, and
/// its hazards beside the table when it found any.
class ChangesDialog : public QDialog
{
    Q_OBJECT

public:
    /// `before` is the text from before the run, which the dialog keeps; `afterLine` reads a
    /// line of the text the run left.
    ChangesDialog(std::string before, const engine::RunRecord &record,
                  ChangesView::AfterLine afterLine, engine::TextEncoding encoding, QWidget *parent,
                  const std::vector<engine::Hazard> &hazards = {});

    ChangesView &view() const { return *m_view; }

private:
    std::string m_before;
    ChangesView *m_view = nullptr;
};

/// What a batch did, over all its files.
struct BatchSummary
{
    std::size_t files = 0;
    std::uint64_t lengthBefore = 0;
    std::uint64_t lengthAfter = 0;
    engine::RunRecord record;
};

/// "Оптимизация → Итоги пакета…": the last batch's files, lengths and rule table.
class BatchTotalsDialog : public QDialog
{
    Q_OBJECT

public:
    BatchTotalsDialog(const BatchSummary &summary, QWidget *parent);
};

} // namespace app
