// Start-up, the window's layout and its state between commands.
#include "mainwindowfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTest>

#include <functional>

using Kind = testing_ui::ScriptedPrompts::Kind;

// No settings file is written beforehand, so everything checked here is a default: title, size,
// font, switches and the status line.
TEST_F(MainWindowTest, FirstStartWithoutSettings)
{
    createWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel 1.10"));
    EXPECT_EQ(window->size(), QSize(460, 329));
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
    EXPECT_EQ(statusText(), QStringLiteral(" Untitled"));
    EXPECT_FALSE(savePairOn());
    EXPECT_FALSE(undoPairOn());
    EXPECT_FALSE(window->findChild<QCheckBox *>(QStringLiteral("chkAuto"))->isChecked());
    EXPECT_EQ(memo()->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(memo()->font().pointSize(), 8);
    // IniDir is stored at once, without the trailing separator; AutoStart, off, is not.
    EXPECT_EQ(settingsFile(), QByteArray("[Quorvel]\r\nIniDir=") + QFile::encodeName(folderPath()) +
                                  QByteArray("\r\n"));
    EXPECT_TRUE(prompts.records.empty());

    // Both dialogs start in the folder that was just stored as IniDir, here the program's own.
    trigger("menuFileOpen");
    // The count is asserted, not merely expected, because the next lines index into the records.
    ASSERT_EQ(prompts.records.size(), 1u);
    EXPECT_EQ(prompts.records[0].kind, Kind::OpenFiles);
    EXPECT_EQ(prompts.records[0].text, folderPath());
    trigger("menuFileSaveAs");
    ASSERT_EQ(prompts.records.size(), 2u);
    EXPECT_EQ(prompts.records[1].kind, Kind::SaveFile);
    EXPECT_EQ(prompts.records[1].text, folderPath());
}

TEST_F(MainWindowTest, StoredSettingsAreRestoredAndAutoStartIsWrittenBack)
{
    // The number is written in hexadecimal on purpose: it must be read as 1, and the file compared
    // below shows it stored back as a plain "1".
    writeSettings("[Quorvel]\r\nIniDir=/srv/pages/\r\nFontName=DejaVu Sans Mono\r\n"
                  "FontSize=13\r\nchkAuto=0x1\r\n");
    createWindow();
    EXPECT_TRUE(window->findChild<QCheckBox *>(QStringLiteral("chkAuto"))->isChecked());
    EXPECT_EQ(memo()->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(memo()->font().pointSize(), 13);
    // Restoring AutoStart as on is a change of the check box, which stores it again.
    EXPECT_EQ(settingsFile(), QByteArray("[Quorvel]\r\nIniDir=/srv/pages/\r\nFontName=DejaVu Sans "
                                         "Mono\r\nFontSize=13\r\nchkAuto=1\r\n"));
    EXPECT_FALSE(savePairOn()) << "restoring the font is no change of the text";

    trigger("menuFileOpen");
    ASSERT_EQ(prompts.records.size(), 1u);
    // The folder reaches the dialog as it is stored, with its trailing slash.
    EXPECT_EQ(prompts.records[0].text, QStringLiteral("/srv/pages/"));
}

// The creation's failure rule: the error box, and the remaining steps are skipped.
TEST_F(MainWindowTest, ARefusedIniDirWriteAtFirstStartEndsTheCreation)
{
    // "plain" is a file, so nothing can be created below it, and the write of IniDir is certain to
    // fail.
    writeFile(path(QStringLiteral("plain")), "x");
    const QString unwritable = path(QStringLiteral("plain/quorvel.ini"));
    createWindow(programFolder(), unwritable);
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Unable to write to ") + unwritable + u'.'});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel 1.10"));
    // The status line and the font are set after IniDir is stored, so the failure leaves the
    // status line empty and the editor with the window's font. The title is already there.
    EXPECT_EQ(statusText(), QString());
    EXPECT_EQ(memo()->font(), window->font());
    EXPECT_FALSE(window->findChild<QCheckBox *>(QStringLiteral("chkAuto"))->isChecked());

    // The document counts as "Untitled" all the same: Save goes to Save As.
    type(QStringLiteral("text"));
    trigger("menuFileSave");
    // The last record is looked at, because the error from the creation is still in the list.
    EXPECT_EQ(prompts.records.back().kind, Kind::SaveFile);
}

TEST_F(MainWindowTest, ARefusedAutoStartWriteBackEndsTheCreation)
{
    // A read-only settings file, refused for root too: readable, unwritable.
    const QString readOnly = path(QStringLiteral("readonly.ini"));
    // IniDir is present, so the creation writes nothing until AutoStart is restored as on, and it
    // is this write that fails.
    writeFile(readOnly, "[Quorvel]\r\nIniDir=/srv/\r\nFontSize=12\r\nchkAuto=1\r\n");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    createWindow(programFolder(), readOnly);
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Unable to write to ") + readOnly + u'.'});
    // The check box has changed before its value is written, and the failure does not turn it
    // back.
    EXPECT_TRUE(window->findChild<QCheckBox *>(QStringLiteral("chkAuto"))->isChecked());
    // The font is restored before AutoStart and the status line is filled after it, so one is in
    // place and the other is still empty. Moving a step in the creation would break this test or
    // the one above.
    EXPECT_EQ(memo()->font().pointSize(), 12);
    EXPECT_EQ(statusText(), QString());
}

TEST_F(MainWindowTest, ToolbarLayout)
{
    createWindow();
    // Each button is 25 wide, so neighbours that touch are 25 apart. Save ends at 32 + 25 = 57,
    // which leaves a gap of 8 before Options at 65.
    const struct
    {
        const char *name;
        int left;
        const char16_t *toolTip;
        bool enabled;
    } buttons[] = {
        {"btnFileOpen", 7, u"Открыть файл", true}, {"btnFileSave", 32, u"Сохранить файл", false},
        {"btnOptions", 65, u"Настройка", true},    {"btnBrowse", 90, u"Просмотр", true},
        {"btnUndo", 115, u"Отмена", false},        {"btnGo", 140, u"Оптимизация", true},
        {"btnAbout", 273, u"О программе", true},
    };
    auto *panel = window->findChild<QWidget *>(QStringLiteral("panButton"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->height(), 32);
    for (const auto &each : buttons) {
        QAbstractButton *b = button(each.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), panel) << each.name;
        // The button's own y is put into the expected rectangle, so only the left edge, the width
        // and the height are checked.
        EXPECT_EQ(b->geometry(), QRect(each.left, b->y(), 25, 25)) << each.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf16(each.toolTip)) << each.name;
        // Save and Undo start out disabled, as there is neither a change nor a run yet.
        EXPECT_EQ(b->isEnabled(), each.enabled) << each.name;
        EXPECT_FALSE(b->icon().isNull()) << each.name;
    }
    auto *chkAuto = window->findChild<QCheckBox *>(QStringLiteral("chkAuto"));
    EXPECT_EQ(chkAuto->x(), 174);
    // The caption is a label of its own, not the check box's text. It ends at 190 + 80 = 270,
    // three pixels before the About button at 273.
    EXPECT_TRUE(chkAuto->text().isEmpty());
    auto *label = window->findChild<QLabel *>(QStringLiteral("labAutoStart"));
    EXPECT_EQ(label->text(), QStringLiteral("АвтоСтарт"));
    EXPECT_EQ(label->geometry().left(), 190);
    EXPECT_EQ(label->width(), 80);
}

TEST_F(MainWindowTest, MainMenuAndContextMenu)
{
    createWindow();
    // Each menu's entries in order: item name, caption and shortcut; "-" is a separator.
    struct Item
    {
        const char *name;
        const char16_t *caption;
        QKeySequence shortcut;
    };
    // "menuEncoding" occurs twice: as an entry of the File menu and as a menu with entries of its
    // own. The action and the menu share that name, so a lookup has to give the type as well.
    const struct
    {
        const char *menu;
        const char16_t *caption;
        std::vector<Item> items;
    } menus[] = {
        {"menuFile",
         u"&Файл",
         {{"menuFileOpen", u"&Открыть...", Qt::Key_F3},
          {"menuFileSave", u"&Сохранить", Qt::Key_F2},
          {"menuFileSaveAs", u"Сохранить &как...", {}},
          {"-", u"", {}},
          {"menuEncoding", u"&Перечитать в кодировке", {}},
          {"menuRecent", u"&Недавние", {}},
          {"-", u"", {}},
          {"menuExit", u"В&ыход", Qt::CTRL | Qt::Key_Q}}},
        {"menuEncoding",
         u"&Перечитать в кодировке",
         {{"menuReadCp1251", u"&Windows-1251", {}}, {"menuReadUtf8", u"&UTF-8", {}}}},
        {"menuEdit",
         u"&Правка",
         {{"menuEditUndo", u"&Отменить", Qt::CTRL | Qt::Key_Z},
          {"menuEditRedo", u"&Повторить", Qt::CTRL | Qt::Key_Y},
          {"-", u"", {}},
          {"menuEditCut", u"&Вырезать", Qt::CTRL | Qt::Key_X},
          {"menuEditCopy", u"&Копировать", Qt::CTRL | Qt::Key_C},
          {"menuEditPaste", u"Вставить", Qt::CTRL | Qt::Key_V},
          {"menuEditClear", u"&Удалить", Qt::CTRL | Qt::Key_Delete},
          {"-", u"", {}},
          {"menuEditSelectAll", u"Выделить &все", Qt::CTRL | Qt::Key_A},
          {"-", u"", {}},
          {"menuEditFind", u"&Найти...", Qt::CTRL | Qt::Key_F},
          {"menuEditFindNext", u"Найти &далее", Qt::CTRL | Qt::Key_G},
          {"menuEditFindPrevious", u"Найти &ранее", Qt::CTRL | Qt::SHIFT | Qt::Key_G},
          {"menuEditReplace", u"&Заменить...", Qt::CTRL | Qt::Key_H},
          {"menuEditGoToLine", u"Перейти к с&троке...", Qt::CTRL | Qt::Key_L},
          {"-", u"", {}},
          {"menuEditSelectFont", u"Выбрать &шрифт...", {}}}},
        {"menuOptimization",
         u"&Оптимизация",
         {{"menuUndo", u"&Отменить", Qt::CTRL | Qt::Key_F9},
          {"menuGo", u"&Начать", Qt::Key_F9},
          {"-", u"", {}},
          {"menuView", u"&Просмотр", Qt::Key_F8},
          {"menuOptions", u"Н&астройка...", {}},
          {"-", u"", {}},
          {"menuChanges", u"&Изменения...", {}},
          {"menuBatchTotals", u"Итоги &пакета...", {}}}},
        {"menuQ",
         u"&?",
         {{"menuHelp", u"&Справка", Qt::Key_F1},
          {"-", u"", {}},
          {"menuAbout", u"&О программе", {}}}},
        {"PopupMenu",
         u"",
         {{"popUpUndo", u"&Отмена", {}},
          {"-", u"", {}},
          {"popUpCut", u"&Вырезать", {}},
          {"popUpCopy", u"&Копировать", {}},
          {"popUpPaste", u"Вст&авить", {}},
          {"popUpClear", u"&Удалить", {}},
          {"-", u"", {}},
          {"popUpSelectAll", u"Выделить в&се", {}}}},
    };
    auto *bar = window->findChild<QMenuBar *>(QStringLiteral("MainMenu"));
    ASSERT_NE(bar, nullptr);
    QStringList barCaptions;
    for (const QAction *each : bar->actions())
        barCaptions << each->text();
    // The bar is compared as a whole, so an added, missing or moved menu fails here before the
    // entries are looked at.
    EXPECT_EQ(barCaptions, (QStringList{u"&Файл"_qs, u"&Правка"_qs, u"&Оптимизация"_qs, u"&?"_qs}));
    for (const auto &m : menus) {
        auto *menu = window->findChild<QMenu *>(QLatin1String(m.menu));
        ASSERT_NE(menu, nullptr) << m.menu;
        EXPECT_EQ(menu->title(), QString::fromUtf16(m.caption)) << m.menu;
        const QList<QAction *> actions = menu->actions();
        // Must hold before the loop, which indexes the actions by the position in the expected
        // list. The cast is there because Qt's sizes are signed and the vector's are not.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(m.items.size())) << m.menu;
        for (std::size_t i = 0; i < m.items.size(); ++i) {
            const Item &expected = m.items[i];
            const QAction *actual = actions[static_cast<qsizetype>(i)];
            if (QLatin1String(expected.name) == QLatin1String("-")) {
                EXPECT_TRUE(actual->isSeparator()) << m.menu << " entry " << i;
                // A separator has no caption, shortcut or state worth comparing, so only its place
                // counts.
                continue;
            }
            EXPECT_EQ(actual->objectName(), QLatin1String(expected.name));
            EXPECT_EQ(actual->text(), QString::fromUtf16(expected.caption)) << expected.name;
            EXPECT_EQ(actual->shortcut(), expected.shortcut) << expected.name;
            // Nothing to save, undo or show before a run.
            const bool offAtStart =
                QLatin1String(expected.name) == QLatin1String("menuFileSave") ||
                QLatin1String(expected.name) == QLatin1String("menuUndo") ||
                QLatin1String(expected.name) == QLatin1String("menuChanges") ||
                QLatin1String(expected.name) == QLatin1String("menuBatchTotals");
            // Only the undo of a run is off at the start; menuEditUndo, the editor's own undo
            // command, is enabled even while there is nothing to undo.
            EXPECT_EQ(actual->isEnabled(), !offAtStart) << expected.name;
        }
    }
}

TEST_F(MainWindowTest, TheEditorIsPlainTextWithoutWrapAndOpensItsContextMenu)
{
    createWindow();
    QPlainTextEdit *editor = memo();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto *popup = window->findChild<QMenu *>(QStringLiteral("PopupMenu"));
    // The event carries the position twice, in the viewport's coordinates and on the screen, and
    // both have to mean the same point.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20),
                              editor->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(editor->viewport(), &request);
    // The menu is still open when sendEvent() returns, so it must be shown without waiting for a
    // choice; a menu that waits would hang the test here.
    EXPECT_TRUE(popup->isVisible());
    // Closed again so that no open popup is left behind when the window is destroyed.
    popup->hide();
}

TEST_F(MainWindowTest, MenuHoveringLeavesTheStatusLineAlone)
{
    createWindow();
    auto *fileMenu = window->findChild<QMenu *>(QStringLiteral("menuFile"));
    // Qt shows the status tip of a hovered entry in the window's status bar. Only this entry gets
    // one, while menuExit has none set here, so both cases are tried.
    action("menuFileOpen")->setStatusTip(QStringLiteral("tip"));
    auto *statusLine = window->findChild<QStatusBar *>(QStringLiteral("StatusBar"));
    auto *field = window->findChild<QLabel *>(QStringLiteral("StatusText"));
    // Opened from the menu bar, as a user does, so that hovering reports to the window.
    auto *bar = window->findChild<QMenuBar *>(QStringLiteral("MainMenu"));
    bar->setActiveAction(fileMenu->menuAction());
    // With the menu closed the hovering below would report nothing, and the checks would pass
    // without testing anything.
    ASSERT_TRUE(fileMenu->isVisible());
    for (const char *hovered : {"menuFileOpen", "menuExit"}) {
        fileMenu->setActiveAction(action(hovered));
        EXPECT_TRUE(statusLine->currentMessage().isEmpty()) << hovered;
        // A QStatusBar hides its ordinary widgets while it shows a temporary message, so a visible
        // field also tells that none came up.
        EXPECT_TRUE(field->isVisible()) << hovered;
        EXPECT_EQ(statusText(), QStringLiteral(" Untitled")) << hovered;
    }
    fileMenu->hide();
}

TEST_F(MainWindowTest, AutoStartIsStoredAtEveryChange)
{
    createWindow();
    auto *chkAuto = window->findChild<QCheckBox *>(QStringLiteral("chkAuto"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("labAutoStart"));
    // Gives the character after "chkAuto=", a key of eight characters, or nothing when the key is
    // absent. A value never stored is thus told apart from a stored 0.
    auto storedAutoStart = [this] {
        const QByteArray text = settingsFile();
        const qsizetype at = text.indexOf("chkAuto=");
        return at < 0 ? QByteArray() : text.mid(at + 8, 1);
    };

    QTest::mouseClick(chkAuto, Qt::LeftButton);
    EXPECT_TRUE(chkAuto->isChecked());
    EXPECT_EQ(storedAutoStart(), QByteArray("1"));

    // The label works as the check box's caption.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(chkAuto->isChecked());
    // Switching off writes a 0 and does not remove the key, although a first start stores no key
    // at all.
    EXPECT_EQ(storedAutoStart(), QByteArray("0"));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(chkAuto->isChecked());
    EXPECT_EQ(storedAutoStart(), QByteArray("1"));
    EXPECT_TRUE(prompts.records.empty());
}

TEST_F(MainWindowTest, ARefusedAutoStartWriteIsShownAndTheCheckBoxHasChanged)
{
    // The window has to be created while the settings can still be written, or the creation itself
    // would stop with the error.
    createWindow();
    // A folder where the settings file is expected refuses the write.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(QDir().mkdir(settingsPath()));
    auto *chkAuto = window->findChild<QCheckBox *>(QStringLiteral("chkAuto"));
    const QStringList expected{QStringLiteral("Unable to write to ") + settingsPath() + u'.'};

    QTest::mouseClick(chkAuto, Qt::LeftButton);
    EXPECT_TRUE(chkAuto->isChecked());
    // Comparing the whole list also shows that the message comes once and not twice.
    EXPECT_EQ(prompts.texts(Kind::Error), expected);

    prompts.records.clear();
    // The label takes the same path as the check box: the state changes, then the write fails with
    // the same message.
    QTest::mouseClick(window->findChild<QLabel *>(QStringLiteral("labAutoStart")), Qt::LeftButton);
    EXPECT_FALSE(chkAuto->isChecked());
    EXPECT_EQ(prompts.texts(Kind::Error), expected) << "the command stops at the first write";
}

// Who switches the Save and Undo pairs, event by event.
TEST_F(MainWindowTest, TheSaveAndUndoPairsFollowTheirEvents)
{
    const QString file = path(QStringLiteral("page.htm"));
    writeFile(file, "<p>text</p>\r\n");
    // The switch makes the run take the <p> tags out of the page, so that it has something to
    // change and to undo.
    options.set(engine::Switch::P, true);
    createWindow();

    type(QStringLiteral("ж"));
    EXPECT_TRUE(savePairOn()) << "typing";
    EXPECT_FALSE(undoPairOn()) << "typing";

    press(Qt::Key_F9);
    EXPECT_TRUE(savePairOn()) << "run";
    EXPECT_TRUE(undoPairOn()) << "run";

    // The text was typed and run but never saved, so opening a file asks about it first; No lets
    // the opening go on.
    prompts.answers.push_back(platform::Answer::No);
    prompts.openResults.push_back({file});
    press(Qt::Key_F3);
    // A freshly opened file matches the disk, and the run that could have been undone belonged to
    // the text before it.
    EXPECT_FALSE(savePairOn()) << "open";
    EXPECT_FALSE(undoPairOn()) << "open";

    press(Qt::Key_F9);
    press(Qt::Key_F2);
    EXPECT_FALSE(savePairOn()) << "save";
    // Saving leaves the undo of the run available: the file on disk is new, but the text before
    // the run is still kept.
    EXPECT_TRUE(undoPairOn()) << "save";

    press(Qt::Key_F9, Qt::ControlModifier);
    // The undo brings back text that differs from the file just saved, so there is something to
    // save again, while the undo itself is used up.
    EXPECT_TRUE(savePairOn()) << "undo of the run";
    EXPECT_FALSE(undoPairOn()) << "undo of the run";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel 1.10")) << "no file name in it";
}

TEST_F(MainWindowTest, TheEditorNumbersItsLinesInAGutterAtItsLeft)
{
    createWindow();
    auto *gutter = memo()->findChild<QWidget *>(QStringLiteral("lineNumberArea"));
    ASSERT_NE(gutter, nullptr);
    EXPECT_TRUE(gutter->isVisible());
    // The gutter and the viewport both lie inside the editor, and their rectangles are compared in
    // its coordinates.
    const QRect text = memo()->viewport()->geometry();
    EXPECT_LE(gutter->geometry().right(), text.left()) << "beside the text, not over it";
    EXPECT_EQ(gutter->height(), text.height());
    // Measured with an almost empty document. The gutter keeps a least width, since the 101 lines
    // further down give the same value.
    const int narrow = gutter->width();

    // Five digits need more room than three; a larger font more again.
    std::string lines;
    for (int i = 0; i < 12000; ++i)
        lines += "line\r\n";
    setEditorBytes(lines);
    const int wide = gutter->width();
    EXPECT_GT(wide, narrow);
    // QRect::right() is the last column inside the rectangle, so one more is where the text must
    // begin: neither a gap nor an overlap.
    EXPECT_EQ(memo()->viewport()->geometry().left(), gutter->geometry().right() + 1);
    // A run that leaves fewer digits' worth of lines narrows it again.
    options.set(engine::Switch::ES, true);
    // 600 characters of "line\r\n", six each, are 100 lines. With the 11900 empty ones before them
    // the numbers still have five digits, so the gutter stays wide until the run.
    setEditorBytes(std::string(11900, '\n') + lines.substr(0, 600));
    EXPECT_EQ(gutter->width(), wide);
    trigger("menuGo");
    // The run removes the 11900 empty lines. What remains is 100 lines and the empty block after
    // the last line end, 101 in all.
    ASSERT_EQ(memo()->blockCount(), 101);
    EXPECT_EQ(gutter->width(), narrow);
    EXPECT_EQ(memo()->viewport()->geometry().left(), gutter->geometry().right() + 1);
    // Back to five digits before the font changes, so that the larger width can only come from the
    // font.
    setEditorBytes(lines);
    memo()->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 20));
    EXPECT_GT(gutter->width(), wide);
    EXPECT_EQ(memo()->viewport()->geometry().left(), gutter->geometry().right() + 1);
}

TEST_F(MainWindowTest, EveryControlAndCommandHasAName)
{
    createWindow();
    // These commands are triggered first so that what they put into the window is there to be
    // searched as well.
    trigger("menuHelp");
    trigger("menuEditReplace");
    trigger("menuEditGoToLine");
    QStringList unnamed;
    // Qt's own parts of a widget (scroll bars and their holders, the size grip) are not ours.
    auto isQtPart = [](const QWidget *w) {
        // The parents are searched too, because Qt names only some of its inner widgets and those
        // below them may have no name.
        for (const QWidget *up = w; up != nullptr; up = up->parentWidget()) {
            if (up->objectName().startsWith(QStringLiteral("qt_")))
                return true;
        }
        // The size grip is Qt's own but may carry no such name, so it is recognised by its class.
        return qobject_cast<const QSizeGrip *>(w) != nullptr;
    };
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // A menu that belongs to the bar without being one of its entries is the bar's own. The
        // program's menus are found among the entries and still need a name.
        const bool menuBarPart =
            qobject_cast<const QMenu *>(w) && w->parentWidget() == window->menuBar() &&
            !window->menuBar()->actions().contains(qobject_cast<const QMenu *>(w)->menuAction());
        if (w->objectName().isEmpty() && !isQtPart(w) && !menuBarPart)
            unnamed << QLatin1String(w->metaObject()->className());
    }
    // A std::function, because the lambda calls itself by name, which one declared with auto could
    // not do.
    std::function<void(const QList<QAction *> &)> visit = [&](const QList<QAction *> &actions) {
        for (const QAction *a : actions) {
            // Separators are not excepted: one without a name is listed as "action " with no
            // caption after it.
            if (a->objectName().isEmpty())
                unnamed << u"action "_qs + a->text();
            if (a->menu() != nullptr)
                visit(a->menu()->actions());
        }
    };
    visit(window->menuBar()->actions());
    // The context menu does not hang on the menu bar, so the walk above does not reach it.
    visit(window->findChild<QMenu *>(QStringLiteral("PopupMenu"))->actions());
    // All missing names are gathered first, so one failure lists them together.
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u", ").toStdString();
}
