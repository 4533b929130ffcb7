// The window commands: the run and its undo, the preview, the options and about boxes, the
// edit commands and the font choice.
#include "about/aboutdialog.h"
#include "mainwindowfixture.h"
#include "modalwatcher.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

using about::AboutDialog;

using Kind = testing_ui::ScriptedPrompts::Kind;

namespace {

// Each test drives a real window through its menu actions, buttons and keys, then compares the
// editor's bytes, the status line and the files in a scratch folder with exact expected values.
// The fixture sets the options first and the test creates the window after that; dialogs and the
// shell are scripted objects that record what reached them. Most run tests turn on one file, the
// snapshot: a run writes it before touching the text, and undo reads it back. Tests of failures
// therefore delete that file or block its path, then check which state survived.
const std::string kText = cp1251(u8"  <p>один</p>  \r\n\r\n<p>два   три</p>\r\n");

// kText after a run with the switches of WindowCommandsTest: 15 characters of 37, lines counted
// with CR LF, so the summary shows a compression of 59%.
const std::string kOptimized = cp1251(u8"один\r\nдва три\r\n");

} // namespace

// Adds to the base fixture the switches that turn kText into kOptimized, the paths of the two work
// files, and a shortcut for opening a document. It creates no window itself, because some tests
// need to change options or folders beforehand.
class WindowCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // A run reads the options when it starts, so these are only defaults: a test may change
        // them before or after it creates the window.
        options.set(engine::Switch::P, true);
        options.set(engine::Switch::Pe, true);
        options.set(engine::Switch::ES, true);
        options.set(engine::Switch::BS, true);
    }

    // Holds the text as it was before the latest run. Each run overwrites it, so there is a single
    // level of undo.
    QString snapshot() const { return path(QStringLiteral("HTMLsave.$$$")); }
    QString preview() const { return path(QStringLiteral("HTMLview.htm")); }

    // A document opened from a file, as most commands start.
    QString openFile(const std::string &bytes = kText)
    {
        // The file has to exist on disk before the window is told to open it. Its full path is
        // returned because tests look for it in the status line and read the file again later.
        const QString file = page("page.htm", bytes);
        open(file);
        return file;
    }
};

TEST_F(WindowCommandsTest, TheRunStartsFromTheMenuTheButtonAndF9)
{
    // The lambdas are only stored here and called in the loop, after the window exists. The name
    // in each row tells which way failed.
    const struct
    {
        const char *how;
        std::function<void()> start;
    } ways[] = {
        {"menu", [this] { trigger("menuGo"); }},
        {"button", [this] { clickButton("btnGo"); }},
        {"F9", [this] { press(Qt::Key_F9); }},
    };
    createWindow();
    for (const auto &way : ways) {
        setEditorBytes(kText);
        // Every pass writes the same snapshot text, so one left from the previous pass would hide
        // a run that wrote none.
        QFile::remove(snapshot());
        way.start();
        EXPECT_EQ(editorBytes(), kOptimized) << way.how;
        EXPECT_EQ(readFile(snapshot()), kText) << way.how;
        EXPECT_TRUE(undoPairOn()) << way.how;
        EXPECT_TRUE(savePairOn()) << way.how;
        // The time taken differs from run to run, so only the fixed start and the compression at
        // the end are compared.
        EXPECT_TRUE(statusText().startsWith(QStringLiteral(" Оптимизация заняла: "))) << way.how;
        EXPECT_TRUE(statusText().endsWith(QStringLiteral("  Сжатие: 59%")))
            << way.how << ": " << statusText().toStdString();
        EXPECT_EQ(memo()->textCursor().blockNumber(), 0) << "the caret goes back to the top";
    }
    EXPECT_TRUE(prompts.records.empty());
}

// The window is kept drawn during a run: the status line is painted with the progress, and
// pending events are handled before the run returns.
TEST_F(WindowCommandsTest, TheWindowKeepsUpWithALongRun)
{
    // Notes the label's text at each paint event. An event filter runs before the widget handles
    // the event, so this is the text about to be drawn. The cast holds because the filter is
    // installed on a QLabel only.
    struct PaintRecorder : QObject
    {
        QStringList painted;
        bool eventFilter(QObject *object, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted << static_cast<QLabel *>(object)->text();
            // False lets the event go on to the label, which still paints itself.
            return false;
        }
    } recorder;
    createWindow();
    window->findChild<QLabel *>(QStringLiteral("StatusText"))->installEventFilter(&recorder);
    setEditorBytes("one\r\ntwo\r\nthree");
    bool handled = false;
    // A queued call waits in the window's event queue until something processes events. The
    // command below runs synchronously, so the flag can only be set by event handling inside the
    // run.
    QMetaObject::invokeMethod(
        window.get(), [&handled] { handled = true; }, Qt::QueuedConnection);

    trigger("menuGo");
    // A repaint that was merely scheduled would come after the run, when the label already shows
    // the summary. Finding the progress text among the painted ones shows that it was drawn while
    // the run was going on.
    EXPECT_TRUE(recorder.painted.contains(QStringLiteral(" Оптимизация: 3{0}")))
        << recorder.painted.join(u'|').toStdString();
    EXPECT_TRUE(handled) << "no event loop ran but the run's own";
}

TEST_F(WindowCommandsTest, ARunOnAnEmptyUntitledDocument)
{
    createWindow();
    trigger("menuGo");
    EXPECT_TRUE(prompts.records.empty());
    EXPECT_EQ(readFile(snapshot()), "");
    // An empty snapshot is still a snapshot: the file has to be there for undo to be offered, so
    // its existence is checked apart from its content.
    EXPECT_TRUE(QFile::exists(snapshot()));
    EXPECT_TRUE(undoPairOn());
    EXPECT_TRUE(statusText().startsWith(QStringLiteral(" Оптимизация заняла: ")));
}

// The second run starts from the first one's result. With both switches off, the first only adds
// the closing CR LF; with them on, the second removes the tags and adds no further line end.
TEST_F(WindowCommandsTest, TheRunReadsTheOptionsAtEachRun)
{
    createWindow();
    setEditorBytes("<p>x</p>");
    options.set(engine::Switch::P, false);
    options.set(engine::Switch::Pe, false);
    trigger("menuGo");
    EXPECT_EQ(editorBytes(), "<p>x</p>\r\n");
    options.set(engine::Switch::P, true);
    options.set(engine::Switch::Pe, true);
    trigger("menuGo");
    EXPECT_EQ(editorBytes(), "x\r\n");
}

TEST_F(WindowCommandsTest, AnUnwritableSnapshotStopsTheRunBeforeAnyChange)
{
    // A plain file used as if it were a folder makes every file creation below it fail, whatever
    // rights the user running the tests has.
    writeFile(path(QStringLiteral("plain")), "x");
    const QString unwritable = path(QStringLiteral("plain")) + u'/';
    for (const bool live : {false, true}) {
        options.set(engine::Switch::Scroll, live);
        // Clears the error recorded by the previous pass, since the check below expects exactly
        // one.
        prompts = {};
        // The work folder is given when the window is created, so each pass needs a new window.
        createWindow(unwritable, settingsPath());
        setEditorBytes(kText);
        trigger("menuGo");
        EXPECT_EQ(prompts.texts(Kind::Error),
                  QStringList{QStringLiteral("Cannot create file ") + unwritable +
                              QStringLiteral("HTMLsave.$$$.")})
            << live;
        EXPECT_EQ(editorBytes(), kText) << live;
        EXPECT_EQ(statusText(), QStringLiteral(" Untitled")) << live;
        EXPECT_FALSE(undoPairOn()) << live;
    }
}

// Here the second run starts on text that is already optimized. Its failure must keep the earlier
// summary and list of changes, but not undo, because the snapshot those relied on is gone.
TEST_F(WindowCommandsTest, ARefusedSnapshotLeavesTheLastRunAsItWas)
{
    createWindow();
    setEditorBytes(kText);
    trigger("menuGo");
    const QString summary = statusText();
    ASSERT_TRUE(action("menuChanges")->isEnabled());

    ASSERT_TRUE(QFile::remove(snapshot()));
    // The file has to be removed first, as a folder cannot be created under a name already in use.
    ASSERT_TRUE(QDir().mkdir(snapshot()));
    trigger("menuGo");
    EXPECT_EQ(prompts.texts(Kind::Error).size(), 1);
    EXPECT_EQ(editorBytes(), kOptimized);
    EXPECT_EQ(statusText(), summary);
    EXPECT_TRUE(action("menuChanges")->isEnabled()) << "the last run's changes can still be seen";
    EXPECT_FALSE(undoPairOn());
}

TEST_F(WindowCommandsTest, ASnapshotFailingAfterARunTurnsUndoOff)
{
    createWindow();
    setEditorBytes(kText);
    trigger("menuGo");
    ASSERT_TRUE(undoPairOn());
    ASSERT_EQ(editorBytes(), kOptimized);

    // A folder where the snapshot goes refuses its write.
    ASSERT_TRUE(QFile::remove(snapshot()));
    ASSERT_TRUE(QDir().mkdir(snapshot()));
    // Unoptimized text is put back so that a run which went ahead would show: it would turn this
    // into kOptimized.
    setEditorBytes(kText);
    trigger("menuGo");
    EXPECT_EQ(prompts.texts(Kind::Error).size(), 1);
    EXPECT_FALSE(undoPairOn()) << "no snapshot to undo to";
    EXPECT_EQ(editorBytes(), kText) << "the run stopped before any change";
}

TEST_F(WindowCommandsTest, UndoOfARunRestoresTheTextFromBeforeIt)
{
    createWindow();
    const QString file = openFile();
    press(Qt::Key_F9);
    // Saving makes the file differ from the snapshot. The undo below then has to bring back the
    // unoptimized text from the snapshot, and must turn saving on again.
    press(Qt::Key_F2);
    ASSERT_EQ(readFile(file), kOptimized);

    press(Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(editorBytes(), kText);
    EXPECT_TRUE(savePairOn());
    EXPECT_FALSE(undoPairOn());
    EXPECT_EQ(statusText(), QStringLiteral(" Оптимизация отменена. ") + file +
                                QStringLiteral(" восстановлен..."));
    EXPECT_EQ(window->currentFileName(), file);
    EXPECT_EQ(readFile(file), kOptimized) << "the file keeps the optimized text";

    // One step back only: nothing more to undo.
    press(Qt::Key_F9, Qt::ControlModifier);
    // The key and the button are both tried with undo off; neither may change the text again.
    clickButton("btnUndo");
    EXPECT_EQ(editorBytes(), kText);
}

TEST_F(WindowCommandsTest, ARunStoppedByTheSizeLimitSaysSoAndUndoBringsTheTextBack)
{
    // "a" -> "aa" doubles the line that every "x><p" is joined to, until the run stops. (The
    // live mode stops at the same point, but the editor spends a minute laying out the 32 MB
    // line it shows by then; the snapshot and Undo are the same.)
    options.rows = {{"x", "a", "aa"}};
    std::string text = "a<p\r\n";
    // With the first line this makes 27 lines and 26 joins. One "a" doubled 26 times is 67,108,864
    // characters, which is 64 MB, so the limit is met at the last line; one join earlier the line
    // holds 32 MB.
    for (int i = 0; i < 26; ++i)
        text += "x><p\r\n";
    createWindow();
    const QString file = openFile(text);
    press(Qt::Key_F9);
    EXPECT_EQ(statusText(), QStringLiteral(" Прервано: строка 27, замена 1: текст > 64 МБ"));
    // The snapshot is written before the first line is worked on, so a run that stops halfway can
    // be undone like a finished one.
    EXPECT_TRUE(undoPairOn());
    EXPECT_EQ(editorBytes(), text) << "a working copy leaves the text as it was";

    press(Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(editorBytes(), text);
    EXPECT_FALSE(undoPairOn());
    EXPECT_EQ(readFile(file), text) << "nothing was saved";
}

TEST_F(WindowCommandsTest, ARunStoppedByARowThatRunsOutOfWorkSaysSoAndUndoBringsTheTextBack)
{
    // "ba" -> "ab" sorts the line: 46,343 "b" then as many "a" need a few more changes than
    // the budget of a line that long (about half a minute of work). Live mode shows the lines
    // before it worked out.
    options.rows = {{"x", "ba", "ab"}};
    options.set(engine::Switch::Scroll, true);
    options.set(engine::Switch::P, true);
    const std::string text =
        "<p>a\r\n" + std::string(46343, 'b') + std::string(46343, 'a') + "\r\n<p>c\r\n";
    createWindow();
    const QString file = openFile(text);
    press(Qt::Key_F9);
    EXPECT_EQ(statusText(), QStringLiteral(" Прервано: строка 2, замена 1: слишком много замен"));
    EXPECT_TRUE(undoPairOn());
    EXPECT_EQ(editorBytes().substr(0, 3), "a\r\n") << "the line before it was worked out";

    press(Qt::Key_F9, Qt::ControlModifier);
    // Unlike in the size limit test, the editor was already partly changed here, so this text can
    // only come from the snapshot.
    EXPECT_EQ(editorBytes(), text);
    EXPECT_FALSE(undoPairOn());
    EXPECT_EQ(readFile(file), text) << "nothing was saved";
}

TEST_F(WindowCommandsTest, UndoAfterTwoRunsBringsBackTheTextFromBeforeTheSecond)
{
    options.set(engine::Switch::ES, false);
    createWindow();
    setEditorBytes("<p>a</p>");
    trigger("menuGo");
    ASSERT_EQ(editorBytes(), "a\r\n");
    setEditorBytes("<p>b</p>");
    trigger("menuGo");
    ASSERT_EQ(editorBytes(), "b\r\n");
    clickButton("btnUndo");
    EXPECT_EQ(editorBytes(), "<p>b</p>") << "the second run's snapshot, not the first's";
}

TEST_F(WindowCommandsTest, UndoIsNotAvailableAfterAnOpenEvenWithAnOldSnapshot)
{
    createWindow();
    // Written after the window is created and before the file is opened, so a readable snapshot is
    // present when the undo commands are tried. Undo must depend on a run having been made, not on
    // the file being there.
    writeFile(snapshot(), "old snapshot");
    openFile();
    EXPECT_FALSE(undoPairOn());
    press(Qt::Key_F9, Qt::ControlModifier);
    trigger("menuUndo");
    EXPECT_EQ(editorBytes(), kText);
}

TEST_F(WindowCommandsTest, UndoWithTheSnapshotGoneShowsTheErrorAndChangesNothing)
{
    createWindow();
    openFile();
    trigger("menuGo");
    const std::string optimized = editorBytes();
    const QString status = statusText();
    ASSERT_TRUE(QFile::remove(snapshot()));

    trigger("menuUndo");
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Cannot open file ") + snapshot() + u'.'});
    EXPECT_EQ(editorBytes(), optimized);
    // A failed undo uses nothing up: the command stays on and can be tried again.
    EXPECT_TRUE(undoPairOn());
    EXPECT_EQ(statusText(), status);
}

TEST_F(WindowCommandsTest, ThePreviewWritesTheEditorsTextAndHandsItToTheBrowser)
{
    createWindow();
    trigger("menuView");
    EXPECT_TRUE(QFile::exists(preview()));
    EXPECT_EQ(readFile(preview()), "") << "an untitled document is copied as it is";
    EXPECT_EQ(shell.browsed, QStringList{preview()});

    const QString file = openFile(cp1251(u8"a\nб"));
    // Typed at the start of the text and not saved, so the preview can be told apart from the file
    // on disk.
    type(QStringLiteral("в"));
    const QString status = statusText();
    press(Qt::Key_F8);
    // The copy of a document with a file finds its relative links in that file's folder.
    const std::string base = "<base href=\"" +
                             QUrl::fromLocalFile(folderPath() + u'/').toEncoded().toStdString() +
                             "\">";
    // The editor gives its lines out with CR LF, so the bare LF of the file becomes CR LF in the
    // copy. The base tag goes into the copy only, not into the editor's text.
    EXPECT_EQ(readFile(preview()), base + cp1251(u8"вa\r\nб"));
    EXPECT_EQ(readFile(file), cp1251(u8"a\nб")) << "the document's file is untouched";
    EXPECT_EQ(editorBytes(), cp1251(u8"вa\r\nб"));
    EXPECT_EQ(shell.browsed, (QStringList{preview(), preview()}));
    EXPECT_TRUE(shell.opened.isEmpty()) << "the preview never goes to the HTML handler";
    EXPECT_TRUE(savePairOn());
    EXPECT_EQ(statusText(), status);
    clickButton("btnBrowse");
    EXPECT_EQ(shell.browsed.size(), 3);
}

TEST_F(WindowCommandsTest, WithoutABrowserThePreviewSaysSoInTheStatusLine)
{
    shell.hasBrowser = false;
    createWindow();
    openFile();
    press(Qt::Key_F8);
    // The copy is written before the browser is looked for, so it exists even though nothing shows
    // it.
    EXPECT_TRUE(QFile::exists(preview()));
    EXPECT_EQ(statusText(), QStringLiteral(" Веб-браузер не найден: просмотр невозможен... "));
    EXPECT_TRUE(prompts.texts(Kind::Error).isEmpty());
    EXPECT_TRUE(prompts.texts(Kind::Notice).isEmpty());
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(WindowCommandsTest, AnUnwritablePreviewIsNotHandedToTheShell)
{
    writeFile(path(QStringLiteral("plain")), "x");
    const QString unwritable = path(QStringLiteral("plain")) + u'/';
    createWindow(unwritable, settingsPath());
    trigger("menuView");
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Cannot create file ") + unwritable +
                          QStringLiteral("HTMLview.htm.")});
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(shell.browsed.isEmpty());
}

TEST_F(WindowCommandsTest, TheOptionsCommandShowsTheOptions)
{
    createWindow();
    trigger("menuOptions");
    clickButton("btnOptions");
    // One showing from the menu and one from the button.
    EXPECT_EQ(optionsShown, 2);
}

TEST_F(WindowCommandsTest, TheAboutBoxIsCreatedForEachShowingAndDestroyedAfter)
{
    createWindow();
    std::vector<QString> versions;
    // The watcher has to be in place before the command, which does not return until the modal box
    // is closed. Its callback does the closing, so the click on OK comes last, and whatever is
    // wanted from the box is copied out first.
    ModalWatcher<AboutDialog> watcher([&](AboutDialog &box) {
        EXPECT_TRUE(box.isModal());
        EXPECT_EQ(box.parentWidget(), window.get());
        versions.push_back(box.findChild<QLabel *>(QStringLiteral("Version"))->text());
        QTest::mouseClick(box.findChild<QWidget *>(QStringLiteral("Email")), Qt::LeftButton);
        QTest::mouseClick(box.findChild<QWidget *>(QStringLiteral("btnOKabout")), Qt::LeftButton);
    });
    trigger("menuAbout");
    clickButton("btnAbout");
    ASSERT_EQ(watcher.seen.size(), 2u);
    // The watcher's pointers turn null when their box is destroyed, so this shows that neither box
    // was merely hidden.
    EXPECT_TRUE(watcher.seen[0].isNull());
    EXPECT_TRUE(watcher.seen[1].isNull());
    EXPECT_EQ(versions, std::vector<QString>(2, QStringLiteral("версия 1.10 от 11 Марта 2000г")));
    EXPECT_EQ(shell.opened, (QStringList{u"mailto:"_qs, u"mailto:"_qs}));
}

TEST_F(WindowCommandsTest, TheEditCommandsWorkOnTheEditor)
{
    createWindow();
    ASSERT_EQ(QApplication::focusWidget(), memo()) << "the editor has the focus from the start";
    type(QStringLiteral("слово"));
    QClipboard *clipboard = QApplication::clipboard();
    // A marker text: any command that wrongly copies something replaces it.
    clipboard->setText(QStringLiteral("clip"));

    // Nothing selected: the commands that need a selection do nothing.
    trigger("menuEditCut");
    trigger("menuEditClear");
    // With the caret before the word, the editor's built-in Ctrl+Del would delete up to the word's
    // end. The text staying whole shows that the window's own command takes the key.
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(editorBytes(), cp1251(u8"слово"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("clip"));

    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("слово"));

    clipboard->setText(QStringLiteral("clip"));
    trigger("popUpSelectAll");
    trigger("popUpCopy");
    EXPECT_EQ(clipboard->text(), QStringLiteral("слово"));

    // Ctrl+Del deletes the selection and leaves the clipboard alone.
    clipboard->setText(QStringLiteral("clip"));
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(editorBytes(), "");
    EXPECT_EQ(clipboard->text(), QStringLiteral("clip"));

    // Both pastes insert at the caret, and the second follows the first, which gives "clip" twice.
    trigger("popUpPaste");
    trigger("menuEditPaste");
    EXPECT_EQ(editorBytes(), "clipclip");
    trigger("menuEditSelectAll");
    trigger("popUpCut");
    EXPECT_EQ(editorBytes(), "");
    EXPECT_EQ(clipboard->text(), QStringLiteral("clipclip"));

    trigger("popUpUndo");
    EXPECT_EQ(editorBytes(), "clipclip");
    trigger("popUpSelectAll");
    trigger("popUpClear");
    trigger("menuEditUndo");
    EXPECT_EQ(editorBytes(), "clipclip");
    EXPECT_TRUE(savePairOn());
}

TEST_F(WindowCommandsTest, TheEditorsUndoDoesNotUndoARun)
{
    createWindow();
    // Typing fills the editor's undo history, so there is something that Ctrl+Z could wrongly
    // bring back after the run.
    type(QStringLiteral("<p>x</p>"));
    trigger("menuGo");
    EXPECT_EQ(editorBytes(), "x\r\n");
    press(Qt::Key_Z, Qt::ControlModifier);
    trigger("menuEditUndo");
    EXPECT_EQ(editorBytes(), "x\r\n");

    // The user's own last edit after the run is undone.
    type(QStringLiteral("y"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editorBytes(), "x\r\n");
}

TEST_F(WindowCommandsTest, TheChosenFontsNameAndSizeAreAppliedAndStored)
{
    createWindow();
    QFont chosen(QStringLiteral("DejaVu Sans Mono"), 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    // One answer is queued for two showings; the second dialog finds none left and counts as
    // cancelled.
    prompts.fontResults.push_back(chosen);
    trigger("menuEditSelectFont");

    EXPECT_EQ(prompts.lastInitialFont.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(prompts.lastInitialFont.pointSize(), 8);
    EXPECT_EQ(memo()->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(memo()->font().pointSize(), 14);
    EXPECT_FALSE(memo()->font().bold()) << "only the name and the size are applied";
    EXPECT_FALSE(memo()->font().italic());
    EXPECT_TRUE(settingsFile().endsWith("FontName=DejaVu Sans Mono\r\nFontSize=14\r\n"));
    // The font belongs to the settings, not to the document, so there is nothing to save.
    EXPECT_FALSE(savePairOn());

    // The dialog opens with the last font chosen in it; cancelling changes and stores nothing.
    const QByteArray stored = settingsFile();
    trigger("menuEditSelectFont");
    // The whole font is compared, bold and italic included: the dialog remembers the full choice
    // although the editor took only the name and the size.
    EXPECT_EQ(prompts.lastInitialFont, chosen);
    EXPECT_EQ(memo()->font().pointSize(), 14);
    EXPECT_EQ(settingsFile(), stored);
}

TEST_F(WindowCommandsTest, ARefusedFontWriteIsShownAfterTheFontChanged)
{
    createWindow();
    ASSERT_TRUE(QFile::remove(settingsPath()));
    // A folder in place of the settings file makes the write fail. The font is applied before it
    // is stored, so the editor keeps it after the error.
    ASSERT_TRUE(QDir().mkdir(settingsPath()));
    prompts.fontResults.push_back(QFont(QStringLiteral("DejaVu Serif"), 11));
    trigger("menuEditSelectFont");
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Unable to write to ") + settingsPath() + u'.'});
    EXPECT_EQ(memo()->font().family(), QStringLiteral("DejaVu Serif"));
}
