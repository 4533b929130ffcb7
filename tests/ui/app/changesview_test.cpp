// "Оптимизация → Изменения…" and "Итоги пакета…": a known page's changes side by side, the
// changed bytes within a line, F7 and Shift+F7, and the rule tables.
#include "mainwindowfixture.h"

#include "app/changesdialog.h"
#include "app/runchanges.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace {

using app::ChangesDialog;
using app::RunChanges;

// Runs the optimizer on small pages through the main window and checks what the changes dialog and
// the batch totals dialog show afterwards. A window test sets its switches in options, calls
// createWindow(), supplies the text, runs it by menuGo or by opening files with auto-start on, and
// only then triggers the menu item that opens the dialog. The dialogs and their tables are looked
// up by object name. ruleRows() reads the rule table of either dialog, so both must lay it out
// alike. The byte marking within a line is checked on its own, without a window.
class ChangesViewTest : public MainWindowTest
{
protected:
    QStringList ruleRows(QWidget &dialog) const
    {
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("ruleTable"));
        QStringList rows;
        if (!table)
            return rows;
        // Every cell of the first three columns must hold an item, since item() gives null for an
        // empty cell. The columns are the rule, the bytes it saved and how often it applied: two
        // "</p>" of four bytes each read "|8|2".
        for (int row = 0; row < table->rowCount(); ++row)
            rows << table->item(row, 0)->text() + u'|' + table->item(row, 1)->text() + u'|' +
                        table->item(row, 2)->text();
        return rows;
    }
};

TEST_F(ChangesViewTest, AKnownPagesChangedLinesAndRuleTable)
{
    options.set(engine::Switch::P, true);
    options.set(engine::Switch::Pe, true);
    options.set(engine::Switch::ES, true);
    createWindow();
    // With no run yet there is nothing to compare, so the command starts out disabled.
    EXPECT_FALSE(action("menuChanges")->isEnabled());
    setEditorBytes("same\r\n<p>x</p>\r\n\r\nend\r\n<p>a</p>\r\n1\r\n2\r\n3\r\n4\r\nlast\r\n");
    trigger("menuGo");
    ASSERT_TRUE(action("menuChanges")->isEnabled());
    const QString status = statusText();
    trigger("menuChanges");
    EXPECT_EQ(statusText(), status) << "the status line keeps the run's text";
    auto *dialog = window->findChild<ChangesDialog *>(QStringLiteral("ChangesDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Изменения"));
    app::ChangesView &view = dialog->view();

    // Before | after | changed, row by row.
    struct Row
    {
        const char16_t *before;
        const char16_t *after;
        bool changed;
    };
    const Row rows[] = {
        {u"same", u"same", false}, {u"<p>x</p>", u"x", true}, {u"", u"", true},
        {u"end", u"end", false},   {u"<p>a</p>", u"a", true}, {u"1", u"1", false},
        {u"2", u"2", false},       {u"3", u"3", false},       {u"4", u"4", false},
        {u"last", u"last", false},
    };
    // The loop below indexes both sides by the same number, so a different row count has to end
    // the test here.
    ASSERT_EQ(view.changes().rowCount(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(view.beforeText(i), QString::fromUtf16(rows[i].before)) << i;
        EXPECT_EQ(view.afterText(i), QString::fromUtf16(rows[i].after)) << i;
        EXPECT_EQ(view.changes().row(i).changed, rows[i].changed) << i;
    }
    // The removed blank line has nothing beside it.
    EXPECT_EQ(view.changes().row(2).after, RunChanges::kNone);

    // The savings follow from the text: two "</p>" make 8 bytes, two "<p>" make 6, and the removed
    // blank line is its CR LF, 2 bytes.
    EXPECT_EQ(ruleRows(*dialog),
              (QStringList{QStringLiteral("chkPe </p>|8|2"), QStringLiteral("chkP <p tags|6|2"),
                           QStringLiteral("chkES blank lines|2|1")}));

    // F7 and Shift+F7 go from change to change; past the last one the view stays.
    QApplication::setActiveWindow(dialog);
    // Qt gives a widget the keyboard focus only while its window is active, hence the activation
    // first.
    view.setFocus();
    view.showRow(0);
    QTest::keyClick(&view, Qt::Key_F7);
    // Rows 1 and 2 are adjacent and both changed, so they count as one change: the next F7 goes to
    // row 4, not to row 2. Going back also lands on row 1, the first row of that change.
    EXPECT_EQ(view.currentRow(), 1u);
    QTest::keyClick(&view, Qt::Key_F7);
    EXPECT_EQ(view.currentRow(), 4u);
    QTest::keyClick(&view, Qt::Key_F7);
    EXPECT_EQ(view.currentRow(), 4u);
    QTest::keyClick(&view, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(view.currentRow(), 1u);
    QTest::keyClick(&view, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(view.currentRow(), 1u);
    dialog->close();

    // Undo brings back the text the view showed as before: nothing left to show; nor after
    // an edit of the text the run left.
    trigger("menuUndo");
    EXPECT_FALSE(action("menuChanges")->isEnabled());
    trigger("menuGo");
    EXPECT_TRUE(action("menuChanges")->isEnabled());
    type(QStringLiteral("z"));
    EXPECT_FALSE(action("menuChanges")->isEnabled());
    // Covers the whole test: neither the runs nor the undo nor the edit asked the user anything.
    EXPECT_TRUE(prompts.records.empty());
}

TEST_F(ChangesViewTest, APageOnOneLineIsDrawnFromItsChange)
{
    // A megabyte on one line, changed near its end: the row is drawn from shortly before the
    // change, a bounded piece of it.
    options.set(engine::Switch::P, true);
    createWindow();
    // The tag starts after 1048576 letters. Only P is on, and removing "<p>" leaves the letters
    // and "b", which is the (1 << 20) + 1 checked below.
    setEditorBytes(std::string(1 << 20, 'a') + "<p>b\r\n");
    trigger("menuGo");
    trigger("menuChanges");
    auto *dialog = window->findChild<ChangesDialog *>(QStringLiteral("ChangesDialog"));
    ASSERT_NE(dialog, nullptr);
    // repaint() draws at once instead of queuing an event, so the long row goes through the
    // drawing code before the test continues.
    dialog->view().viewport()->repaint();
    // The closing CR LF does not add an empty row of its own.
    ASSERT_EQ(dialog->view().changes().rowCount(), 1u);
    EXPECT_TRUE(dialog->view().changes().row(0).changed);
    EXPECT_EQ(dialog->view().afterText(0).size(), (1 << 20) + 1);
}

TEST(ChangedBytes, onlyTheBytesNotInCommonAreMarked)
{
    // One character per byte, so a failure prints marks that line up under the text, and the
    // comparison checks the number of marks too.
    const auto marks = [](const std::vector<bool> &marked) {
        std::string shown;
        for (const bool b : marked)
            shown += b ? '^' : ' ';
        return shown;
    };
    const app::ChangedBytes quotes = app::changedBytes("<td width=\"5\">x", "<td width=5>x");
    // The quotes are bytes 10 and 12 of the line. The 5 between them is common to both and stays
    // unmarked, and since nothing was added, the after side has no marks.
    EXPECT_EQ(marks(quotes.beforeMarks), "          ^ ^  ");
    EXPECT_EQ(marks(quotes.afterMarks), "             ");
    const app::ChangedBytes grown = app::changedBytes("ab", "a\\b");
    // The C++ literal is three bytes long, a, backslash, b, and only the inserted middle one is
    // marked.
    EXPECT_EQ(marks(grown.afterMarks), " ^ ");
    // Past the bound the differing middle is marked whole.
    const app::ChangedBytes whole = app::changedBytes("xaXbx", "xAyBx", 2);
    // The x at each end is common and stays unmarked even here.
    EXPECT_EQ(marks(whole.beforeMarks), " ^^^ ");
    EXPECT_EQ(marks(whole.afterMarks), " ^^^ ");
}

TEST_F(ChangesViewTest, TheRunsHazardsAreListedBesideItsRuleTable)
{
    options.set(engine::Switch::P, true);
    options.set(engine::Switch::Comment, true);
    createWindow();
    setEditorBytes("<!DOCTYPE html>\r\n<meta charset=koi8-r>\r\n<pre>a  b</pre>\r\n");
    trigger("menuGo");
    trigger("menuChanges");
    auto *dialog = window->findChild<ChangesDialog *>(QStringLiteral("ChangesDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("hazardTable"));
    ASSERT_NE(table, nullptr);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        // Line and column count from 1. In the meta line the value koi8-r begins at column 15, and
        // in the pre line column 8 is the second of the two spaces.
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1|1|DOCTYPE (doctype)|chkComment"),
                                 QStringLiteral("2|15|кодировка не windows-1251 и не UTF-8 "
                                                "(foreign-charset)|encoding"),
                                 QStringLiteral("3|1|тег, лишь начинающийся с p (tag-not-p)|chkP"),
                                 QStringLiteral("3|8|пробелы в <pre> или <textarea> "
                                                "(preformatted-spaces)|spaces")}));
    // Closed so that the dialog of the next run is the only visible one.
    dialog->close();

    // A run without hazards shows the rule table alone.
    setEditorBytes("<p>x</p>\r\n");
    trigger("menuGo");
    trigger("menuChanges");
    QList<ChangesDialog *> shown;
    // A closed dialog may still be among the window's children, so only the visible ones are
    // counted. findChild() could return the old one, with its hazard table.
    for (auto *open : window->findChildren<ChangesDialog *>()) {
        if (open->isVisible())
            shown << open;
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown.front()->findChild<QTableWidget *>(QStringLiteral("ruleTable")), nullptr);
    EXPECT_EQ(shown.front()->findChild<QTableWidget *>(QStringLiteral("hazardTable")), nullptr);
}

TEST_F(ChangesViewTest, TheBatchTotalsAreReachableOnceABatchEnds)
{
    options.set(engine::Switch::P, true);
    options.set(engine::Switch::Pe, true);
    createWindow();
    turnAutoStartOn();
    const QString a = page("a.htm", "<p>one</p>\r\n");
    const QString b = page("b.htm", "<p>two</p>\r\nkept\r\n");
    // The answer to the file dialog is queued before the command that asks for it.
    prompts.openResults.push_back({a, b});
    trigger("menuFileOpen");
    ASSERT_TRUE(action("menuBatchTotals")->isEnabled());
    trigger("menuBatchTotals");
    auto *dialog = window->findChild<QDialog *>(QStringLiteral("BatchTotalsDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *totals = dialog->findChild<QLabel *>(QStringLiteral("batchTotals"));
    ASSERT_NE(totals, nullptr);
    // 12 + 18 bytes before, "one" and "two" + "kept" after, every line with CR LF.
    EXPECT_EQ(totals->text(), QStringLiteral("Файлов: 2, 30 -> 16 байт, сжатие 47%"));
    // The rules account for the whole saving: 8 + 6 = 14 bytes, and 14 of 30 is 46.7%, shown as
    // 47%.
    EXPECT_EQ(ruleRows(*dialog),
              (QStringList{QStringLiteral("chkPe </p>|8|2"), QStringLiteral("chkP <p tags|6|2")}));
}

} // namespace
