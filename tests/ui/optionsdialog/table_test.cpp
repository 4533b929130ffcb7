// The replacement table: loading, the table commands, the Save-table button's two states, and
// OK and the close box.
#include "optionsdialogfixture.h"

#include <QHeaderView>
#include <QPushButton>

#include <functional>

using optionsdialog::OptionsDialog;

namespace optionsdialogtest {
namespace {

// Three marked rows with different texts, so that a test can tell which row was removed and which
// ones moved up.
const QString kThreeRows = QStringLiteral("TBreplace=x|A|1|x|B|2|x|C|3|");

TEST_F(OptionsDialogTest, creationLoadsTheStoredTable)
{
    struct Case
    {
        const char *name;
        QStringList settings;
        QStringList rows;
    };
    // The value is cut at the bars and filled into rows of three. "x|a|b||c||" has the six pieces
    // x, a, b, empty, c, empty and gives two rows. A short last row is padded with empty cells, as
    // "x|a|b|c|" shows with its "c||". No pieces at all still give one empty row, and a last piece
    // without its closing bar is kept.
    const Case cases[] = {
        {"nominal: 3n pieces give n rows",
         {QStringLiteral("TBreplace=x|a|b||c||")},
         {QStringLiteral("x|a|b"), QStringLiteral("|c|")}},
        {"nominal: a fourth piece starts a row",
         {QStringLiteral("TBreplace=x|a|b|c|")},
         {QStringLiteral("x|a|b"), QStringLiteral("c||")}},
        {"nominal: Cyrillic cells",
         {QStringLiteral("TBreplace=x|я|\\я|")},
         {QStringLiteral("x|я|\\я")}},
        {"empty: one empty row stored", {QStringLiteral("TBreplace=|||")}, {QStringLiteral("||")}},
        {"empty: an empty value", {QStringLiteral("TBreplace=")}, {QStringLiteral("||")}},
        {"empty: no key", {}, {QStringLiteral("||")}},
        {"early ending: a last piece without its bar",
         {QStringLiteral("TBreplace=x|a|b|y|c")},
         {QStringLiteral("x|a|b"), QStringLiteral("y|c|")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putSettings(c.settings);
        createBox();
        EXPECT_EQ(gridRows(), c.rows);
        // The grid and the run's options must agree after loading, including rows that are empty
        // or have no mark.
        EXPECT_EQ(optionRows(), c.rows) << "what a run reads";
        EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(),
                  QStringLiteral("Заменять:"));
        EXPECT_EQ(currentRow(), 0);
        // Filling the grid is not a change by the user, so it must leave the button disabled.
        EXPECT_FALSE(button("btnSaveTable")->isEnabled());
    }
}

TEST_F(OptionsDialogTest, cellBytesReachTheRunUnchanged)
{
    // The escape is a no-break space, which Windows-1251 stores as byte A0, and the letter before
    // it is stored as FF. Both must arrive as those single bytes: not trimmed, not turned into a
    // plain blank and not re-encoded.
    putSettings({QStringLiteral("TBreplace=x|я|\xa0|")});
    OptionsDialog &box = createBox();
    EXPECT_EQ(box.options().rows.at(0).find, "\xff");
    EXPECT_EQ(box.options().rows.at(0).replacement, "\xa0");
}

TEST_F(OptionsDialogTest, addAppendsAnEmptyRowAndKeepsTheCurrentRow)
{
    putSettings({QStringLiteral("TBreplace=x|A|1|x|B|2|")});
    showBox();
    clickCell(0, 1);
    // The mouse click on the cell has already enabled the button. It is reset here so that the
    // check at the end can be credited to the add command alone.
    button("btnSaveTable")->setEnabled(false);

    click(button("btnAdd"));
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(gridRows(), (QStringList{QStringLiteral("x|A|1"), QStringLiteral("x|B|2"),
                                       QStringLiteral("||")}));
    EXPECT_EQ(optionRows(), gridRows());
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(currentColumn(), 1);
    EXPECT_TRUE(button("btnSaveTable")->isEnabled());
}

TEST_F(OptionsDialogTest, deleteMovesTheFollowingRowsUpUnderTheFocusedCell)
{
    struct Case
    {
        const char *name;
        int current;
        QStringList rows;
        int currentAfter;
    };
    // The current row number stays where it was while the rows below move up: deleting row 1 of A,
    // B, C leaves the focus on row 1, now C. Deleting row 2 leaves no such row, so the focus goes
    // to row 1. The column is kept in each case.
    const Case cases[] = {
        {"middle row: the next row takes its place",
         1,
         {QStringLiteral("x|A|1"), QStringLiteral("x|C|3")},
         1},
        {"first row", 0, {QStringLiteral("x|B|2"), QStringLiteral("x|C|3")}, 0},
        {"last row: the focus moves up to the new last row",
         2,
         {QStringLiteral("x|A|1"), QStringLiteral("x|B|2")},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putSettings({kThreeRows});
        showBox();
        setCurrentCell(c.current, 2);
        click(button("btnDelete"));
        EXPECT_EQ(gridRows(), c.rows);
        EXPECT_EQ(optionRows(), c.rows);
        EXPECT_EQ(currentRow(), c.currentAfter);
        EXPECT_EQ(currentColumn(), 2);
        EXPECT_TRUE(button("btnSaveTable")->isEnabled());

        // The new row must be empty and not bring back the texts of a row that was just removed.
        click(button("btnAdd"));
        EXPECT_EQ(gridRows().last(), QStringLiteral("||")) << "a row added after a delete";
    }
}

TEST_F(OptionsDialogTest, deleteOfTheOnlyRowDoesNothingAtAll)
{
    putSettings({QStringLiteral("TBreplace=x|A|1|")});
    showBox();
    // Both states are tried because one alone could not tell a command that leaves the button
    // alone from one that sets it to that state.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "Save-table enabled" : "Save-table disabled");
        button("btnSaveTable")->setEnabled(enabled);
        click(button("btnDelete"));
        EXPECT_EQ(gridRows(), QStringList{QStringLiteral("x|A|1")});
        EXPECT_EQ(button("btnSaveTable")->isEnabled(), enabled);
    }
}

TEST_F(OptionsDialogTest, toggleSetsAnEmptyMarkAndClearsAnyOther)
{
    struct Case
    {
        const char *name;
        QString mark;
        QString markAfter;
    };
    // The toggle tests for empty text and not for blanks. A mark of one blank is cleared although
    // a run already treats such a row as unmarked, so a second click is needed to set x.
    const Case cases[] = {
        {"empty mark becomes x", QString(), QStringLiteral("x")},
        {"x is cleared", QStringLiteral("x"), QString()},
        {"any text is cleared", QStringLiteral("yes"), QString()},
        {"blanks alone are cleared too", QStringLiteral(" "), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putSettings({QStringLiteral("TBreplace=x|A|1|") + c.mark + QStringLiteral("|B|2|")});
        showBox();
        // The current cell is in the replacement column, which shows that the command changes the
        // mark of the current row whatever column has the focus.
        setCurrentCell(1, 2);
        click(button("btnOnOff"));
        EXPECT_EQ(gridRows(), (QStringList{QStringLiteral("x|A|1"), c.markAfter + u"|B|2"_qs}));
        EXPECT_EQ(optionRows(), gridRows());
        EXPECT_TRUE(button("btnSaveTable")->isEnabled());
    }
}

TEST_F(OptionsDialogTest, saveStoresEveryRowAndDisablesTheButton)
{
    putSettings({QStringLiteral("TBreplace=x|A|1|")});
    showBox();
    click(button("btnAdd"));
    // Sets the find cell of the added row through the model, without an editor. The row becomes an
    // empty mark, FF and an empty replacement.
    grid()->model()->setData(grid()->model()->index(1, 1), QStringLiteral("я"));
    ASSERT_TRUE(button("btnSaveTable")->isEnabled());

    click(button("btnSaveTable"));
    // Compares raw bytes: "x|A|1|" for the first row, then "|", FF and "||" for the second. Every
    // cell is followed by a bar, the last one too.
    EXPECT_EQ(m_store.readText("TBreplace", {}), "x|A|1||\xff||");
    EXPECT_FALSE(button("btnSaveTable")->isEnabled());
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(OptionsDialogTest, choosingACellWithMouseOrKeyboardMarksTheTableChanged)
{
    struct Case
    {
        const char *name;
        // Called only after the dialog for its case has been shown. The grid is looked up inside
        // the function, because no dialog exists yet when the table of cases is built.
        std::function<void()> act;
        bool changed;
    };
    // A click on the cell that is already current counts as a change, so watching for a move of
    // the current cell would not be enough. An arrow key counts only if it moves. Typing by itself
    // leaves the button disabled, even though the text is already in force for a run.
    const Case cases[] = {
        {"mouse on a data cell", [this] { clickCell(1, 1); }, true},
        {"mouse on the current cell again", [this] { clickCell(0, 0); }, true},
        {"arrow key down", [this] { QTest::keyClick(grid(), Qt::Key_Down); }, true},
        {"arrow key right", [this] { QTest::keyClick(grid(), Qt::Key_Right); }, true},
        {"arrow key up on the first row moves nothing",
         [this] { QTest::keyClick(grid(), Qt::Key_Up); }, false},
        {"mouse on the header row",
         [this] {
             QHeaderView *header = grid()->horizontalHeader();
             // Aims five pixels into the heading of the second column, clear of its left edge.
             QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(header->sectionPosition(1) + 5, header->height() / 2));
         },
         false},
        {"mouse below the last row",
         [this] {
             // Aims two pixels above the bottom of the view and relies on the two rows not
             // reaching that far down.
             QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(30, grid()->viewport()->height() - 2));
         },
         false},
        {"typing into a cell", [] { testing_ui::typeText(u"ab"_qs); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putSettings({QStringLiteral("TBreplace=x|A|1|x|B|2|")});
        showBox();
        // The key cases need the grid to have the focus, and setting it must not itself mark the
        // table as changed, as the next check confirms.
        grid()->setFocus();
        ASSERT_FALSE(button("btnSaveTable")->isEnabled());
        c.act();
        EXPECT_EQ(button("btnSaveTable")->isEnabled(), c.changed);
    }
}

TEST_F(OptionsDialogTest, okStoresTheTableEvenWhenSaveTableIsDisabled)
{
    putSettings({QStringLiteral("TBreplace=x|A|1|")});
    OptionsDialog &box = showBox();
    // The file is changed behind the open dialog. Without this the expected text would be there
    // already, and the test could not tell whether OK wrote anything.
    putSettings({QStringLiteral("TBreplace=changed elsewhere|")});
    ASSERT_FALSE(button("btnSaveTable")->isEnabled());

    click(child<QPushButton>("btnOKsetting"));
    // OK hides the dialog but does not destroy it, so the reference and the button lookup below
    // remain valid.
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("x|A|1|"));
    EXPECT_FALSE(button("btnSaveTable")->isEnabled());
}

TEST_F(OptionsDialogTest, closeBoxKeepsEditsInForceButUnsaved)
{
    putSettings({QStringLiteral("TBreplace=x|A|1|")});
    OptionsDialog &box = showBox();
    // The added row is empty, so typing B into its find cell gives "|B|": present in the table,
    // but without a mark.
    click(button("btnAdd"));
    setCurrentCell(1, 1);
    grid()->setFocus();
    testing_ui::typeText(u"B"_qs);

    EXPECT_TRUE(box.close());
    EXPECT_FALSE(box.isVisible());
    // Closing is not a cancel: the file keeps the old table while the options keep the new row.
    // The edits are neither stored nor thrown away.
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("x|A|1|"));
    EXPECT_EQ(optionRows(), (QStringList{QStringLiteral("x|A|1"), QStringLiteral("|B|")}));

    // The same dialog object is shown again and does not reload the file, so the rows, the current
    // row and the enabled button are as they were before closing.
    box.show();
    EXPECT_EQ(gridRows(), optionRows()) << "everything survives hiding";
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(button("btnSaveTable")->isEnabled());

    // Destroys the dialog while the store lives on, to show that the destructor does not save the
    // table either.
    m_box.reset();
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("x|A|1|")) << "lost at the end, unsaved";
}

} // namespace
} // namespace optionsdialogtest
