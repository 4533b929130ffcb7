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

QTableWidgetItem *cell(const QString &text, bool number)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QDialogButtonBox *closeButton(QDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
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
        if (figure.count == 0)
            return;
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, cell(name, false));
        table->setItem(row, 1, cell(QString::number(figure.bytes), true));
        table->setItem(row, 2, cell(QString::number(figure.count), true));
    };
    for (std::size_t i = 0; i < engine::kRuleCount; ++i)
        add(QString::fromUtf8(engine::ruleName(static_cast<engine::Rule>(i))), record.rules[i]);
    for (std::size_t i = 0; i < record.rows.size(); ++i)
        add(QStringLiteral("Строка таблицы ") + QString::number(i + 1), record.rows[i]);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

ChangesDialog::ChangesDialog(std::string before, const engine::RunRecord &record,
                             ChangesView::AfterLine afterLine, engine::TextEncoding encoding,
                             QWidget *parent)
    : QDialog(parent), m_before(std::move(before))
{
    setObjectName(QStringLiteral("ChangesDialog"));
    setWindowTitle(QStringLiteral("Изменения"));
    std::vector<std::string_view> beforeLines = textLines(m_before);
    RunChanges changes(record, beforeLines.size());
    m_view = new ChangesView(std::move(changes), std::move(beforeLines), std::move(afterLine),
                             encoding, this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_view);
    splitter->addWidget(ruleTable(record, this));
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    auto *hint =
        new QLabel(QStringLiteral("F7 — следующее изменение, Shift+F7 — предыдущее"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addWidget(hint);
    layout->addWidget(closeButton(*this));
    resize(900, 600);
    m_view->setFocus();
}

BatchTotalsDialog::BatchTotalsDialog(const BatchSummary &summary, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchTotalsDialog"));
    setWindowTitle(QStringLiteral("Итоги пакета"));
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
