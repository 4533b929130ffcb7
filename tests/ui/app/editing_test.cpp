// Finding, replacing, going to a line, redo and the second shortcuts of the file commands.
#include "mainwindowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Kind = testing_ui::ScriptedPrompts::Kind;

// Drives the find, replace and go-to-line bars by keys, buttons and menu commands, then checks the
// editor's selection, its bytes and the message in the bar. Widgets are found by object name
// through child(), and findFirst() opens the find bar and starts a search. Within a test the steps
// build on each other: the pattern, the case box, the selection and the undo history carry over,
// so moving a step changes what the later ones should see. savePairOn() tells whether the document
// counts as changed, which searching and moving must not cause.
class EditingTest : public MainWindowTest
{
protected:
    template <typename Widget> Widget *child(const char *name) const
    {
        auto *found = window->findChild<Widget *>(QLatin1String(name));
        // EXPECT and not ASSERT, because googletest's ASSERT macros work only in functions
        // returning void. The name in the message tells which widget is missing.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QWidget *findBar() const { return child<QWidget>("findBar"); }
    QLineEdit *pattern() const { return child<QLineEdit>("editFind"); }
    QString findMessage() const { return child<QLabel>("labFindResult")->text(); }

    // Opens the find bar by its key and asks for `text`.
    void findFirst(const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(Qt::Key_F, Qt::ControlModifier);
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(findBar()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), pattern());
        pattern()->setText(text);
        QTest::keyClick(pattern(), Qt::Key_Return, modifiers);
    }

    // The editor's selection as (start, length); (-1, 0) when nothing is selected.
    std::pair<int, int> selection() const
    {
        // Cursor positions count characters of the editor's text, where a line break is one
        // character although the page stores CR LF. In "ab Ab ab\r\nxx AB" the break is position
        // 8, so AB starts at 12.
        const QTextCursor cursor = memo()->textCursor();
        if (!cursor.hasSelection())
            return {-1, 0};
        // selectionStart() is the smaller end whichever way the selection was made, so the length
        // is never negative.
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
};

TEST_F(EditingTest, FindSelectsEachOccurrenceInTurnAndGoesRoundTheEnd)
{
    createWindow();
    open(page("page.htm", cp1251(u8"ab Ab ab\r\nxx AB Один один")));
    findFirst(QStringLiteral("ab"));
    EXPECT_GT(findBar()->y(), memo()->y()) << "the bar sits under the editor";
    // The search starts at the caret, which opening a page leaves at the top, so a match at
    // position 0 counts.
    EXPECT_EQ(selection(), std::make_pair(0, 2));
    EXPECT_EQ(findMessage(), QString());
    // Case does not count by default, so Ab at 3 and AB at 12 are found as well as ab at 6.
    const std::pair<int, int> expected[] = {{3, 2}, {6, 2}, {12, 2}};
    for (const auto &next : expected) {
        QTest::keyClick(pattern(), Qt::Key_Return);
        EXPECT_EQ(selection(), next);
        EXPECT_EQ(findMessage(), QString());
    }
    QTest::keyClick(pattern(), Qt::Key_Return);
    EXPECT_EQ(selection(), std::make_pair(0, 2));
    EXPECT_EQ(findMessage(), QStringLiteral("Достигнут конец, поиск продолжен с начала"));
    EXPECT_EQ(QApplication::focusWidget(), pattern()) << "the focus stays in the bar";

    // Case-sensitive: only the small "ab"; backwards from the first goes round the start.
    child<QCheckBox>("chkMatchCase")->setChecked(true);
    QTest::keyClick(pattern(), Qt::Key_Return, Qt::ShiftModifier);
    // Going back from 0 wraps to the end, passes AB at 12 because its case differs, and stops at
    // 6. The next step back likewise skips Ab at 3 and reaches 0.
    EXPECT_EQ(selection(), std::make_pair(6, 2));
    EXPECT_EQ(findMessage(), QStringLiteral("Достигнуто начало, поиск продолжен с конца"));
    QTest::mouseClick(child<QPushButton>("btnFindPrevious"), Qt::LeftButton);
    EXPECT_EQ(selection(), std::make_pair(0, 2));

    // Cyrillic letters match in either case too, unless the case counts.
    pattern()->setText(QStringLiteral("ОДИН"));
    child<QCheckBox>("chkMatchCase")->setChecked(false);
    // Setting the pattern does not search. The command goes on from the selection at 0, so the
    // first match is "Один" at 15, then "один" at 20.
    trigger("menuEditFindNext");
    EXPECT_EQ(selection(), std::make_pair(15, 4));
    trigger("menuEditFindNext");
    EXPECT_EQ(selection(), std::make_pair(20, 4));
    child<QCheckBox>("chkMatchCase")->setChecked(true);
    trigger("menuEditFindPrevious");
    // Neither "Один" nor "один" is all capitals, so the search goes through the whole text in
    // vain.
    EXPECT_EQ(selection(), std::make_pair(20, 4)) << "no match leaves the selection";
    EXPECT_EQ(findMessage(), QStringLiteral("Не найдено"));

    QTest::keyClick(pattern(), Qt::Key_Escape);
    EXPECT_FALSE(findBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), memo());
    EXPECT_FALSE(savePairOn()) << "finding changes nothing";
}

TEST_F(EditingTest, AnEmptyPatternOrNoMatchIsSaidInTheBar)
{
    createWindow();
    setEditorBytes("one two");
    // The caret stands at 7, after all the text, so each forward search below has to wrap to find
    // anything.
    memo()->moveCursor(QTextCursor::End);
    // Find next with the bar closed opens it.
    trigger("menuEditFindNext");
    EXPECT_TRUE(findBar()->isVisible());
    EXPECT_EQ(findMessage(), QStringLiteral("Введите текст для поиска"));
    EXPECT_EQ(selection(), std::make_pair(-1, 0));

    findFirst(QStringLiteral("three"));
    EXPECT_EQ(findMessage(), QStringLiteral("Не найдено"));
    EXPECT_EQ(selection(), std::make_pair(-1, 0));
    // A failed search leaves the caret in place as well as the selection.
    EXPECT_EQ(memo()->textCursor().position(), 7);
    // The only occurrence lies before the caret in its own line.
    pattern()->setText(QStringLiteral("one"));
    QTest::keyClick(pattern(), Qt::Key_Return);
    // The search from 7 wraps and must also cover the part of the caret's own line that lies
    // before the caret.
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    EXPECT_EQ(findMessage(), QStringLiteral("Достигнут конец, поиск продолжен с начала"));
    QTest::keyClick(pattern(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(0, 3)) << "itself, once round";

    // Opening the bar takes a selection within one line as the pattern.
    memo()->selectAll();
    // The earlier searches were made from the bar, so the focus goes back to the editor before the
    // shortcut is pressed.
    memo()->setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(pattern()->text(), QStringLiteral("one two"));
    EXPECT_EQ(findMessage(), QString()) << "opening clears the line";
    EXPECT_TRUE(prompts.records.empty());
}

TEST_F(EditingTest, ReplaceOneByOneAndAllAsEditsOfTheUser)
{
    createWindow();
    setEditorBytes(cp1251(u8"кот кот\r\nКот"));
    memo()->moveCursor(QTextCursor::Start);
    press(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(child<QLineEdit>("editReplace")->isVisible());
    QTest::keyClick(pattern(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>("editReplace")) << "Tab goes on to it";
    pattern()->setText(QStringLiteral("кот"));
    child<QLineEdit>("editReplace")->setText(QStringLiteral("пёс"));

    // Replaces the selection if it is a match and then selects the next one; with no match
    // selected it only searches.
    auto replaceOne = [this] {
        QTest::mouseClick(child<QPushButton>("btnReplace"), Qt::LeftButton);
    };
    replaceOne(); // nothing selected yet: it only finds
    EXPECT_EQ(editorBytes(), cp1251(u8"кот кот\r\nКот"));
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    replaceOne();
    EXPECT_EQ(editorBytes(), cp1251(u8"пёс кот\r\nКот"));
    EXPECT_EQ(selection(), std::make_pair(4, 3)) << "the next one is selected";
    EXPECT_TRUE(savePairOn());
    // Enter in the replacement field replaces too.
    QTest::keyClick(child<QLineEdit>("editReplace"), Qt::Key_Return);
    // The previous click had already selected the second word, so this one key press replaces it.
    EXPECT_EQ(editorBytes(), cp1251(u8"пёс пёс\r\nКот"));

    // Each single replacement is an undo step of its own: two undos restore the text, and one redo
    // brings back only the first replacement.
    trigger("menuEditUndo");
    trigger("menuEditUndo");
    EXPECT_EQ(editorBytes(), cp1251(u8"кот кот\r\nКот"));
    trigger("menuEditRedo");
    EXPECT_EQ(editorBytes(), cp1251(u8"пёс кот\r\nКот"));

    // All at once, one undo step; a character the page's encoding cannot hold becomes "?",
    // as when typed.
    child<QLineEdit>("editReplace")->setText(QStringLiteral("✓"));
    QTest::mouseClick(child<QPushButton>("btnReplaceAll"), Qt::LeftButton);
    // The first word is already replaced, so two matches are left, "кот" and "Кот", as case does
    // not count. The check mark is not in Windows-1251.
    EXPECT_EQ(editorBytes(), cp1251(u8"пёс ?\r\n?"));
    EXPECT_EQ(findMessage(), QStringLiteral("Заменено: 2"));
    // One undo takes back both replacements together with the change to question marks.
    trigger("menuEditUndo");
    EXPECT_EQ(editorBytes(), cp1251(u8"пёс кот\r\nКот"));

    // The first click replaces the two words again, and the second finds none left.
    QTest::mouseClick(child<QPushButton>("btnReplaceAll"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("btnReplaceAll"), Qt::LeftButton);
    EXPECT_EQ(findMessage(), QStringLiteral("Не найдено"));
    // An empty pattern is refused with a message, and the text stays as the last replacement left
    // it.
    pattern()->clear();
    QTest::mouseClick(child<QPushButton>("btnReplaceAll"), Qt::LeftButton);
    EXPECT_EQ(findMessage(), QStringLiteral("Введите текст для поиска"));
    EXPECT_EQ(editorBytes(), cp1251(u8"пёс ?\r\n?"));

    // Find alone hides the replace row again.
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(child<QLineEdit>("editReplace")->isVisible());
}

TEST_F(EditingTest, GoToLineAndPastTheEnd)
{
    createWindow();
    open(page("page.htm", "a\r\nb\r\nc\r\n"));
    auto *number = child<QLineEdit>("editLineNumber");
    auto *bar = child<QWidget>("goToLineBar");
    const struct
    {
        const char *typed;
        // Blocks count from 0 and the typed number from 1, so "2" means block 1. The rows run in
        // order on one document: the rows with text that is no number expect the caret where the
        // row before left it.
        int block;
        bool closes;
        const char16_t *message;
    } rows[] = {
        {"2", 1, true, u""},
        {"3", 2, true, u""},
        {"4", 2, false, u"Строк в документе: 3"}, // the empty block after the last break
        {"1000000000000", 2, false, u"Строк в документе: 3"},
        {"0", 0, true, u""},
        {"-5", 0, true, u""},
        {" 2 ", 1, true, u""},
        {"два", 1, false, u"Введите номер строки"},
        {"", 1, false, u"Введите номер строки"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        memo()->setFocus();
        press(Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), number);
        // The bar opens with the caret's line number filled in and selected, so typing replaces
        // it. Each row thereby also checks where the previous one left the caret.
        EXPECT_EQ(number->selectedText(), QString::number(memo()->textCursor().blockNumber() + 1));
        number->setText(QString::fromUtf8(row.typed));
        QTest::keyClick(number, Qt::Key_Return);
        EXPECT_EQ(memo()->textCursor().blockNumber(), row.block);
        EXPECT_EQ(memo()->textCursor().positionInBlock(), 0);
        // The bar closes after a successful move and stays open with its message otherwise.
        // Numbers below 1 go to the first line and count as successful.
        EXPECT_EQ(bar->isVisible(), !row.closes);
        EXPECT_EQ(child<QLabel>("labGoToLineResult")->text(), QString::fromUtf16(row.message));
        // Closes the bar after the rows that left it open, so the next row starts alike.
        QTest::keyClick(number, Qt::Key_Escape);
        EXPECT_FALSE(bar->isVisible());
    }

    open(page("empty.htm", ""));
    press(Qt::Key_L, Qt::ControlModifier);
    number->setText(QStringLiteral("7"));
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(memo()->textCursor().position(), 0);
    // An empty page counts as one line, although it has no line break.
    EXPECT_EQ(child<QLabel>("labGoToLineResult")->text(), QStringLiteral("Строк в документе: 1"));
    EXPECT_FALSE(savePairOn()) << "moving changes nothing";
}

TEST_F(EditingTest, CtrlOCtrlSAndCtrlQBesideTheFileCommands)
{
    const QString file = page("page.htm", "old");
    createWindow();
    memo()->setFocus();
    press(Qt::Key_O, Qt::ControlModifier);
    // Must hold before records[0] is read.
    ASSERT_EQ(prompts.records.size(), 1u);
    EXPECT_EQ(prompts.records[0].kind, Kind::OpenFiles);

    open(file);
    type(QStringLiteral("new "));
    ASSERT_TRUE(savePairOn());
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(savePairOn());
    EXPECT_EQ(readFile(file), "new old");

    // Redo by both of its keys, in the editor itself.
    press(Qt::Key_Z, Qt::ControlModifier);
    // How much typing one undo takes back is left to the editor, so the result is recorded and not
    // spelled out. The second undo has to give the same text.
    const std::string undone = editorBytes();
    ASSERT_NE(undone, "new old");
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editorBytes(), "new old");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editorBytes(), undone);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editorBytes(), "new old");

    // Queued before the key, because the question is answered while the window is closing. The
    // text equals the saved file again, but undo and redo have been used since the save, and the
    // question is still expected.
    prompts.answers.push_back(platform::Answer::No);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{QStringLiteral("Сохранить изменения в ") + file + u'?'});
    EXPECT_FALSE(window->isVisible());
}
