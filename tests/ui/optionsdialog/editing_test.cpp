// In-place editing of the grid's cells through key presses: every keystroke is in the cell at
// once, and no edit can put a "|" or a line break into a cell.
#include "optionsdialogfixture.h"

#include "tests/ui/harness/keytyping.h"

#include <QClipboard>
#include <QPushButton>

namespace optionsdialogtest {
namespace {

class GridEditingTest : public OptionsDialogTest
{
protected:
    // Leaves the keyboard focus in the grid and the current cell on the "B" of the second row. No
    // editor is open yet, so the first key a test types both opens one and replaces the "B".
    void SetUp() override
    {
        putSettings({QStringLiteral("TBreplace=x|A|1|x|B|2|")});
        showBox();
        grid()->setFocus();
        setCurrentCell(1, 1);
    }
};

// Compares the options after each single key, not once at the end, so an edit that reached them
// only when the editor closed would fail at the first character.
TEST_F(GridEditingTest, eachKeystrokeIsInTheCellAtOnce)
{
    const QString typed = QStringLiteral("<Я> я");
    QString sofar;
    for (const QChar c : typed) {
        testing_ui::typeText(QString(c));
        sofar += c;
        ASSERT_NE(cellEditor(), nullptr) << "the first key opens the editor";
        EXPECT_EQ(optionRows().at(1), QStringLiteral("x|") + sofar + QStringLiteral("|2"));
    }
    // The option's text holds one byte for each Cyrillic letter, as Windows-1251 has them: DF for
    // Я and FF for я.
    EXPECT_EQ(box().options().rows.at(1).find, "<\xdf> \xff");
    EXPECT_EQ(gridRows().at(1), QStringLiteral("x|<Я> я|2"));
    EXPECT_FALSE(button("btnSaveTable")->isEnabled()) << "typing is no table change";
}

// Traces the cursor: "ac", Left puts it before the c, "b" gives "abc", Backspace gives "ac" again,
// and "Bx" goes in after the a for "aBxc". Were the cursor thrown to the end after each change,
// Backspace would take the c and the result would be "abBx".
TEST_F(GridEditingTest, typingInsideTheTextKeepsTheCursorWhereItIs)
{
    testing_ui::typeText(QStringLiteral("ac"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    testing_ui::typeText(QStringLiteral("b"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    testing_ui::typeText(QStringLiteral("Bx"));
    EXPECT_EQ(optionRows().at(1), QStringLiteral("x|aBxc|2"));
}

TEST_F(GridEditingTest, aBarCannotBeTypedOrPasted)
{
    // Typed keys are judged one by one: the bar is dropped while the b after it still arrives.
    testing_ui::typeText(QStringLiteral("a|b"));
    EXPECT_EQ(optionRows().at(1), QStringLiteral("x|ab|2"));

    // A paste is taken or refused as a whole: "c|d" leaves "ab" as it was and does not come in as
    // "cd" with the bar removed. The cell therefore stays the same through the four rounds.
    for (const QString &clip : {QStringLiteral("c|d"), QStringLiteral("|"), QStringLiteral("e\nf"),
                                QStringLiteral("g\rh")}) {
        SCOPED_TRACE(clip.toStdString());
        QApplication::clipboard()->setText(clip);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(optionRows().at(1), QStringLiteral("x|ab|2"));
    }
    QApplication::clipboard()->setText(QStringLiteral("cd"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(optionRows().at(1), QStringLiteral("x|abcd|2")) << "a clean paste goes in";

    click(child<QPushButton>("btnOKsetting"));
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("x|A|1|x|abcd|2|"));
}

// The second round types into a cell that already holds "z" from the first. It still ends as "z"
// and not "zz", because typing on a closed cell starts its text afresh.
TEST_F(GridEditingTest, enterAndEscapeEndTheEditKeepingTheTextAndTheDialog)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        testing_ui::typeText(QStringLiteral("z"));
        ASSERT_NE(cellEditor(), nullptr);
        // The key goes to the editor itself, so the dialog could only see it if the editor let it
        // through; there Enter would press OK and Escape would close the box.
        QTest::keyClick(cellEditor(), key);
        EXPECT_EQ(cellEditor(), nullptr);
        EXPECT_TRUE(box().isVisible()) << "the key does not reach the dialog";
        EXPECT_EQ(optionRows().at(1), QStringLiteral("x|z|2"));
        EXPECT_EQ(QApplication::focusWidget(), grid())
            << QApplication::focusWidget()->metaObject()->className();
    }
}

// Up ends up in the grid and not in the line editor: the row changes from 1 to 0 and the typed "z"
// stays behind in row 1. Unlike typing, this move enables the save button.
TEST_F(GridEditingTest, arrowKeysWhileEditingMoveTheCurrentCell)
{
    testing_ui::typeText(QStringLiteral("z"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(optionRows().at(1), QStringLiteral("x|z|2"));
    EXPECT_TRUE(button("btnSaveTable")->isEnabled()) << "a keyboard move";
}

TEST_F(GridEditingTest, tableCommandsUpdateAnOpenEditor)
{
    setCurrentCell(1, 0);
    testing_ui::typeText(QStringLiteral("y"));
    QLineEdit *editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    // The row's mark is now "y"; the command clears a mark that is not empty, and the open editor
    // must follow or it would go on showing the old "y".
    click(button("btnOnOff"));
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(optionRows().at(1), QStringLiteral("|B|2"));

    setCurrentCell(0, 1);
    testing_ui::typeText(QStringLiteral("q"));
    editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    click(button("btnDelete"));
    EXPECT_EQ(optionRows(), QStringList{QStringLiteral("|B|2")});
    // Reads through the pointer taken before the deletion, so the editor widget has to outlive the
    // deleted row. It sits at row 0, which now holds the former row 1, hence "B" and no longer
    // "q".
    EXPECT_EQ(editor->text(), QStringLiteral("B")) << "the editor shows the row that moved up";
}

TEST_F(GridEditingTest, deletingTheRowBeingEditedKeepsTheKeyboardInTheGrid)
{
    // One deletion with the row the cell starts in and the rows expected after one more typed key.
    struct Case
    {
        const char *name;
        int current;
        QStringList rowsAfterTyping;
    };
    // The last key tells whether an editor is still open. In the first case it is, showing the "B"
    // that moved up, so "q" is appended for "Bq". In the second the grid has only moved to row 0,
    // so "q" opens a new editor and replaces the "A".
    const Case cases[] = {
        {"first row: the editor stays on the row that moved up", 0, {QStringLiteral("x|Bq|2")}},
        {"last row: the focus moves up to the new last row", 1, {QStringLiteral("x|q|1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case deletes a row, so the two rows are stored and loaded again before the next
        // one.
        putSettings({QStringLiteral("TBreplace=x|A|1|x|B|2|")});
        showBox();
        grid()->setFocus();
        setCurrentCell(c.current, 1);
        testing_ui::typeText(QStringLiteral("z"));
        ASSERT_NE(cellEditor(), nullptr);

        click(button("btnDelete"));
        EXPECT_EQ(currentRow(), 0);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(QApplication::focusWidget() == grid() ||
                    grid()->isAncestorOf(QApplication::focusWidget()))
            << QApplication::focusWidget()->objectName().toStdString();
        testing_ui::typeText(QStringLiteral("q"));
        EXPECT_EQ(optionRows(), c.rowsAfterTyping);
    }
}

} // namespace
} // namespace optionsdialogtest
