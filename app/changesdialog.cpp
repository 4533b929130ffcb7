/*
 * Turns the record of a run or a batch into windows that are filled once, in their constructors,
 * and not refreshed later. The table builders are free functions that copy figures into text
 * cells, so the record and the hazards need not live on after the call. The run window cuts its
 * own copy of the old text into lines, pairs them with the record and gives both to the changes
 * view, with the tables below it. The batch window shows a line of totals over the same kind of
 * rule table.
 */
#include "changesdialog.h"

#include "engine/compressionfigure.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// The flags leave out editing, so the tables are read-only but their rows can still be selected.
// The table that gets the item through setItem() owns it.
QTableWidgetItem *cell(const QString &text, bool number)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// What stands at a hazard, in the words of the window.
QString hazardText(engine::HazardKind kind)
{
    using engine::HazardKind;
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // new kind without a text. ForeignCharset leaves the switch and takes the text at the end.
    switch (kind) {
    case HazardKind::TagNotP:
        return QStringLiteral("тег, лишь начинающийся с p");
    case HazardKind::Doctype:
        return QStringLiteral("DOCTYPE");
    case HazardKind::ConditionalComment:
        return QStringLiteral("условный комментарий");
    case HazardKind::ServerInclude:
        return QStringLiteral("вставка SSI");
    case HazardKind::CommentTextLeft:
        return QStringLiteral("комментарий, остаток которого виден");
    case HazardKind::PreformattedSpaces:
        return QStringLiteral("пробелы в <pre> или <textarea>");
    case HazardKind::PreformattedTrim:
        return QStringLiteral("конец строки в <pre> или <textarea>");
    case HazardKind::ScriptStringSpaces:
        return QStringLiteral("пробелы в строке скрипта");
    case HazardKind::FaceOutsideTag:
        return QStringLiteral("face= вне тега");
    case HazardKind::ValueNeedsQuotes:
        return QStringLiteral("значение, которому нужны кавычки");
    case HazardKind::ForeignCharset:
        break;
    }
    return QStringLiteral("кодировка не windows-1251 и не UTF-8");
}

QDialogButtonBox *closeButton(QDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // A Close button has the reject role, so its click arrives as rejected(), not accepted().
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::close);
    return buttons;
}

} // namespace

QTableWidget *ruleTable(const engine::RunRecord &record, QWidget *parent)
{
    auto *table = new QTableWidget(0, 3, parent);
    table->setObjectName(QStringLiteral("ruleTable"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Правило"), QStringLiteral("Байт"), QStringLiteral("Раз")});
    table->verticalHeader()->hide();
    const auto add = [table](const QString &name, const engine::RuleFigure &figure) {
        // The count decides, not the bytes: a rule that acted and left the length as it was still
        // gets a row, with 0 bytes.
        if (figure.count == 0)
            return;
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, cell(name, false));
        table->setItem(row, 1, cell(QString::number(figure.bytes), true));
        table->setItem(row, 2, cell(QString::number(figure.count), true));
    };
    // The index serves both as the Rule value and as the place in record.rules, so the enum must
    // run from 0 without gaps, in the order of that array.
    for (std::size_t i = 0; i < engine::kRuleCount; ++i)
        add(QString::fromUtf8(engine::ruleName(static_cast<engine::Rule>(i))), record.rules[i]);
    // Numbered by place in record.rows, not by rows shown: if only the third entry acted, it
    // appears as number 3.
    for (std::size_t i = 0; i < record.rows.size(); ++i)
        add(QStringLiteral("Строка таблицы ") + QString::number(i + 1), record.rows[i]);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

QTableWidget *hazardTable(const std::vector<engine::Hazard> &hazards, QWidget *parent)
{
    // The row count is fixed up front, as no hazard is skipped, unlike in ruleTable().
    auto *table = new QTableWidget(static_cast<int>(hazards.size()), 4, parent);
    table->setObjectName(QStringLiteral("hazardTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Строка"), QStringLiteral("Столбец"),
                                      QStringLiteral("Опасное место"), QStringLiteral("Правило")});
    table->verticalHeader()->hide();
    for (int row = 0; row < table->rowCount(); ++row) {
        const engine::Hazard &hazard = hazards[static_cast<std::size_t>(row)];
        const engine::HazardInfo &info = engine::hazardInfo(hazard.kind);
        table->setItem(row, 0, cell(QString::number(hazard.line), true));
        table->setItem(row, 1, cell(QString::number(hazard.column), true));
        // The name is a view that need not end in a zero byte, so its length is passed along.
        table->setItem(
            row, 2,
            cell(hazardText(hazard.kind) + QStringLiteral(" (") +
                     QString::fromUtf8(info.name.data(), static_cast<qsizetype>(info.name.size())) +
                     u')',
                 false));
        table->setItem(
            row, 3,
            cell(QString::fromUtf8(info.rule.data(), static_cast<qsizetype>(info.rule.size())),
                 false));
    }
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    return table;
}

ChangesDialog::ChangesDialog(std::string before, const engine::RunRecord &record,
                             ChangesView::AfterLine afterLine, engine::TextEncoding encoding,
                             QWidget *parent, const std::vector<engine::Hazard> &hazards)
    : QDialog(parent), m_before(std::move(before))
{
    setObjectName(QStringLiteral("ChangesDialog"));
    setWindowTitle(QStringLiteral("Изменения"));
    // The lines are views into m_before, not into the parameter, which has been moved from. They
    // point at its bytes, so m_before must not be changed while the view can still draw.
    std::vector<std::string_view> beforeLines = textLines(m_before);
    // Reads the number of lines before the next statement moves the vector away.
    RunChanges changes(record, beforeLines.size());
    m_view = new ChangesView(std::move(changes), std::move(beforeLines), std::move(afterLine),
                             encoding, this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_view);
    if (hazards.empty()) {
        splitter->addWidget(ruleTable(record, this));
    } else {
        auto *tables = new QSplitter(Qt::Horizontal, splitter);
        tables->addWidget(ruleTable(record, tables));
        tables->addWidget(hazardTable(hazards, tables));
        splitter->addWidget(tables);
    }
    // The view is at index 0 and the table, or the pair of tables, at index 1 in both branches.
    // When the window grows by 100 pixels, about 80 go to the view.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    auto *hint =
        new QLabel(QStringLiteral("F7 — следующее изменение, Shift+F7 — предыдущее"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addWidget(hint);
    layout->addWidget(closeButton(*this));
    resize(900, 600);
    // With the focus here, the arrow and page keys scroll the changes at once rather than a table.
    m_view->setFocus();
}

BatchTotalsDialog::BatchTotalsDialog(const BatchSummary &summary, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchTotalsDialog"));
    setWindowTitle(QStringLiteral("Итоги пакета"));
    // The percentage is worked out from the two total lengths, so a large file weighs more than a
    // small one; it is no average of the files' own figures.
    auto *totals = new QLabel(
        QStringLiteral("Файлов: ") + QString::number(summary.files) + QStringLiteral(", ") +
            QString::number(summary.lengthBefore) + QStringLiteral(" -> ") +
            QString::number(summary.lengthAfter) + QStringLiteral(" байт, сжатие ") +
            QString::number(engine::compressionFigure(summary.lengthBefore, summary.lengthAfter)) +
            u'%',
        this);
    totals->setObjectName(QStringLiteral("batchTotals"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(totals);
    layout->addWidget(ruleTable(summary.record, this));
    layout->addWidget(closeButton(*this));
    resize(500, 400);
}

} // namespace app
