// Opening (one file, several, a batch), saving, Save As, the save-changes question and the
// close request.
#include "app/filefilter.h"
#include "mainwindowfixture.h"
#include "modalwatcher.h"
#include "platform/userprompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using app::documentFileFilter;
using app::MainWindow;

using Kind = testing_ui::ScriptedPrompts::Kind;

namespace {

// Has something for a run to change in every line: paragraph tags, a doubled space, spaces at the
// line ends, an empty line and a font tag. Of the three CR LF pairs, two are left in
// kPageOptimized, as the empty line goes.
const std::string kPage =
    cp1251(u8"<p>Первая  строка</p>   \r\n\r\n  <font face=\"Arial\">вторая</font>\r\n");

// kPage after a run with the switches of FileCommandsTest.
const std::string kPageOptimized = cp1251(u8"Первая строка\r\nвторая\r\n");

} // namespace

class FileCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        options.set(engine::Switch::P, true);
        options.set(engine::Switch::Pe, true);
        options.set(engine::Switch::ES, true);
        options.set(engine::Switch::FONT, true);
        options.set(engine::Switch::BS, true);
    }

    using MainWindowTest::page;
    // Declaring page() here hides the overload of the base class that takes the contents; the
    // using-declaration above keeps both callable.
    QString page(const char *name) const { return page(name, kPage); }
};

TEST_F(FileCommandsTest, OpeningOneFileWithAutoStartOff)
{
    // Mixed line ends on purpose: the lone LF after "a" has to show up as CR LF in the editor,
    // while the pair after "b" must not be doubled.
    const QString file = page("page.htm", "a\nb\r\n");
    createWindow();
    // Answers are queued before the command, because the dialog is answered while press() or
    // trigger() is still running. A file dialog that finds no queued result counts as cancelled.
    prompts.openResults.push_back({file});
    press(Qt::Key_F3);

    EXPECT_EQ(editorBytes(), "a\r\nb\r\n");
    EXPECT_EQ(window->currentFileName(), file);
    EXPECT_EQ(statusText(), u' ' + file + QStringLiteral(" загружен... "));
    EXPECT_FALSE(savePairOn());
    EXPECT_FALSE(undoPairOn());
    EXPECT_EQ(QApplication::focusWidget(), memo());
    // The stored folder is in the file system's encoding and ends in a slash.
    EXPECT_TRUE(settingsFile().contains("IniDir=" + QFile::encodeName(folderPath()) + "/\r\n"));
    ASSERT_EQ(prompts.records.size(), 1u);
    EXPECT_EQ(prompts.records[0].filter, documentFileFilter());

    // Opened with LF and saved unchanged, the file gets CR LF line ends.
    type(QStringLiteral("x"));
    // The x lands before the "a", since the caret stands at the start of a freshly loaded text.
    press(Qt::Key_F2);
    EXPECT_EQ(readFile(file), "xa\r\nb\r\n");
}

TEST_F(FileCommandsTest, OpeningOneFileWithAutoStartOnRunsAtOnce)
{
    const QString file = page("page.htm");
    createWindow();
    turnAutoStartOn();
    prompts.openResults.push_back({file});
    clickButton("btnFileOpen");

    EXPECT_EQ(editorBytes(), kPageOptimized);
    EXPECT_EQ(window->currentFileName(), file);
    EXPECT_TRUE(savePairOn()) << "the run changed the text";
    EXPECT_TRUE(undoPairOn());
    // Only the start is compared, because the time that follows differs from run to run.
    EXPECT_TRUE(statusText().startsWith(QStringLiteral(" Оптимизация заняла: ")))
        << statusText().toStdString();
    // The snapshot holds the text from before the run, the source for undo, while the document's
    // own file is left alone until a save.
    EXPECT_EQ(readFile(path(QStringLiteral("HTMLsave.$$$"))), kPage);
    EXPECT_EQ(readFile(file), kPage) << "not saved";

    // A run on a freshly opened file counts as a change: closing asks.
    prompts.answers.push_back(platform::Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{QStringLiteral("Сохранить изменения в ") + file + u'?'});
}

TEST_F(FileCommandsTest, TheSaveChangesQuestionBeforeOpening)
{
    const QString file = page("page.htm");
    const QString saved = path(QStringLiteral("saved.htm"));
    createWindow();
    type(QStringLiteral("изменено"));
    const QString question = QStringLiteral("Сохранить изменения в Untitled?");

    // Cancel: nothing follows.
    prompts.answers.push_back(platform::Answer::Cancel);
    trigger("menuFileOpen");
    // A single record means that the Open dialog was not reached.
    ASSERT_EQ(prompts.records.size(), 1u);
    EXPECT_EQ(prompts.records[0].kind, Kind::YesNoCancel);
    EXPECT_EQ(prompts.records[0].text, question);
    EXPECT_TRUE(savePairOn());

    // Yes: the document is saved (through Save As, being untitled), then the Open dialog.
    prompts.records.clear();
    prompts.answers.push_back(platform::Answer::Yes);
    prompts.saveResults.push_back(saved);
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");
    // The order matters: question, Save As, Open. Were the Open dialog to come before the save,
    // the text could be replaced while still unsaved.
    ASSERT_EQ(prompts.records.size(), 3u);
    EXPECT_EQ(prompts.records[1].kind, Kind::SaveFile);
    EXPECT_EQ(prompts.records[2].kind, Kind::OpenFiles);
    EXPECT_EQ(readFile(saved), cp1251(u8"изменено"));
    EXPECT_EQ(window->currentFileName(), file);

    // No: the Open dialog at once, the changes are dropped.
    type(QStringLiteral("!"));
    // The typed character makes the document modified again; without it there would be no question
    // after the save above. No open result is queued this time, so the dialog is cancelled and two
    // records are all there is.
    prompts.records.clear();
    prompts.answers.push_back(platform::Answer::No);
    trigger("menuFileOpen");
    ASSERT_EQ(prompts.records.size(), 2u);
    EXPECT_EQ(prompts.records[1].kind, Kind::OpenFiles);
}

// Yes, and then the Save As dialog cancelled: the changes were not saved, so the open (like
// the close) does not go on to discard them.
TEST_F(FileCommandsTest, YesWithACancelledSaveAsKeepsTheDocument)
{
    createWindow();
    type(QStringLiteral("keep me"));
    prompts.answers.push_back(platform::Answer::Yes);
    trigger("menuFileOpen");
    // No save result is queued, which cancels Save As. A third record would be the Open dialog,
    // that is, the command going on although nothing was saved.
    ASSERT_EQ(prompts.records.size(), 2u);
    EXPECT_EQ(prompts.records[1].kind, Kind::SaveFile);
    EXPECT_TRUE(savePairOn());
    EXPECT_EQ(editorBytes(), "keep me");
}

TEST_F(FileCommandsTest, AChosenNameThatIsNoFileGivesTheNotice)
{
    // The settings as they stand once the window exists, since creating it writes the file. Each
    // refused name must leave these bytes as they are, so the folder of a bad choice is not
    // remembered.
    const QByteArray settingsBefore = [&] {
        createWindow();
        return settingsFile();
    }();
    setEditorBytes("kept");
    const QString missing = path(QStringLiteral("missing.htm"));
    QDir().mkdir(path(QStringLiteral("folder.htm")));
    // A FIFO is refused at once: reading it would wait for a writer.
    const QString fifo = path(QStringLiteral("fifo.htm"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // A missing name, a folder and a FIFO. Each is followed by a good file, and auto-start is off,
    // so the notice shows that the first name is judged before the number of names is.
    for (const QString &name : {missing, path(QStringLiteral("folder.htm")), fifo}) {
        prompts.records.clear();
        // The text stays modified from round to round, so the question comes up again and each
        // round needs its own No.
        prompts.answers.push_back(platform::Answer::No);
        prompts.openResults.push_back({name, page("other.htm")});
        trigger("menuFileOpen");
        EXPECT_EQ(prompts.texts(Kind::Notice),
                  QStringList{QStringLiteral("Невозможно открыть файл ") + name});
        EXPECT_EQ(editorBytes(), "kept");
        EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
        EXPECT_EQ(settingsFile(), settingsBefore);
        EXPECT_TRUE(savePairOn()) << "nothing changed";
    }
}

TEST_F(FileCommandsTest, SeveralFilesWithAutoStartOffGiveTheNotice)
{
    // The two files lie in different folders so that the settings can tell whose folder was
    // stored: it must be "sub", that of the first name.
    QDir().mkdir(path(QStringLiteral("sub")));
    const QString first = page("sub/one.htm");
    const QString second = page("two.htm");
    createWindow();
    type(QStringLiteral("kept"));
    prompts.answers.push_back(platform::Answer::No);
    prompts.openResults.push_back({first, second});
    trigger("menuFileOpen");

    EXPECT_EQ(prompts.texts(Kind::Notice),
              QStringList{QStringLiteral("Для пакетной обработки включите [x]АвтоСтарт")});
    EXPECT_EQ(editorBytes(), "kept");
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
    // The text stays but no longer counts as modified: the No has been acted on by the time the
    // notice appears. A refused first name, in the test above, leaves the save pair on instead.
    EXPECT_FALSE(savePairOn());
    EXPECT_FALSE(undoPairOn());
    EXPECT_TRUE(settingsFile().contains("IniDir=" + QFile::encodeName(path(QStringLiteral("sub"))) +
                                        "/\r\n"));
}

TEST_F(FileCommandsTest, ABatchOfThreeFiles)
{
    const std::vector<std::string> contents = {kPage, cp1251(u8"<p>два</p>\n\n<p>  три  </p>"),
                                               cp1251(u8"   \r\n<font face=x>четыре</font>\r\n")};
    // In the second file the LF line ends become CR LF, the empty line goes, the two spaces before
    // the last word shrink to one and those after it vanish. In the third the blank first line
    // goes, along with a font tag whose attribute has no quotes.
    const std::vector<std::string> optimized = {kPageOptimized, cp1251(u8"два\r\n три\r\n"),
                                                cp1251(u8"четыре\r\n")};
    const QStringList files = {page("one.htm", contents[0]), page("two.html", contents[1]),
                               page("three.shtml", contents[2])};
    createWindow();
    turnAutoStartOn();
    prompts.openResults.push_back(files);
    trigger("menuFileOpen");

    // Unlike a single open with auto-start, a batch writes each result back to its own file.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(files[i]), optimized[static_cast<std::size_t>(i)])
            << files[i].toStdString();
    EXPECT_EQ(prompts.texts(Kind::Notice),
              QStringList{QStringLiteral("Оптимизация 3x файлов завершена")});
    EXPECT_TRUE(prompts.texts(Kind::Error).isEmpty());
    EXPECT_EQ(window->currentFileName(), files[2]);
    EXPECT_EQ(statusText(), u' ' + files[2] + QStringLiteral(" сохранен..."));
    EXPECT_EQ(editorBytes(), optimized[2]);
    // The last file was saved by the batch, so there is nothing left to save, yet its run can
    // still be undone.
    EXPECT_FALSE(savePairOn());
    EXPECT_TRUE(undoPairOn());

    // The snapshot holds the last file from before its run: undo brings it back.
    EXPECT_EQ(readFile(path(QStringLiteral("HTMLsave.$$$"))), contents[2]);
    trigger("menuUndo");
    EXPECT_EQ(editorBytes(), contents[2]);
}

// Files are handled in order and each is saved before the next is opened: the first keeps its
// result, the third is not touched, and the closing notice is left out.
TEST_F(FileCommandsTest, TheFirstFailureEndsABatch)
{
    const QString first = page("one.htm");
    const QString missing = path(QStringLiteral("gone.htm"));
    const QString third = page("three.htm");
    createWindow();
    turnAutoStartOn();
    prompts.openResults.push_back({first, missing, third});
    trigger("menuFileOpen");

    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Cannot open file ") + missing + u'.'});
    EXPECT_TRUE(prompts.texts(Kind::Notice).isEmpty());
    EXPECT_EQ(readFile(first), kPageOptimized);
    EXPECT_EQ(readFile(third), kPage);
    // The window still shows the last file that did open, not the one that failed.
    EXPECT_EQ(window->currentFileName(), first);
}

TEST_F(FileCommandsTest, ARefusedIniDirWriteStopsTheOpenBeforeLoading)
{
    // A read-only settings file, refused for root too: readable, unwritable.
    const QString readOnly = path(QStringLiteral("readonly.ini"));
    // The stored folder differs from that of page.htm, so opening the page has a new IniDir to
    // write, and the write is what fails.
    writeFile(readOnly, "[Quorvel]\r\nIniDir=/srv/\r\n");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString file = page("page.htm");
    createWindow(programFolder(), readOnly);
    type(QStringLiteral("kept"));
    trigger("menuEditSelectAll");
    prompts.answers.push_back(platform::Answer::No);
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");

    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Unable to write to ") + readOnly + u'.'});
    EXPECT_EQ(editorBytes(), "kept");
    // As with the batch notice, the No has already cleared the modified state when the error
    // comes, while the text itself is still there.
    EXPECT_FALSE(savePairOn());
    EXPECT_FALSE(undoPairOn());
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
}

TEST_F(FileCommandsTest, SavingANamedDocument)
{
    // No line end after "two": saving must not add one.
    const QString file = page("page.htm", "one\r\ntwo");
    createWindow();
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");
    type(QStringLiteral("Ж"));
    EXPECT_TRUE(savePairOn());
    clickButton("btnFileSave");

    EXPECT_EQ(readFile(file), cp1251(u8"Жone\r\ntwo"));
    EXPECT_FALSE(savePairOn());
    EXPECT_EQ(statusText(), u' ' + file + QStringLiteral(" сохранен..."));
    EXPECT_EQ(window->currentFileName(), file);
}

TEST_F(FileCommandsTest, SaveOnAnUntitledDocumentGoesThroughSaveAs)
{
    createWindow();
    type(QStringLiteral("text"));
    trigger("menuFileSave");
    ASSERT_EQ(prompts.records.size(), 1u);
    EXPECT_EQ(prompts.records[0].kind, Kind::SaveFile);
    EXPECT_EQ(prompts.records[0].filter, documentFileFilter());
    EXPECT_EQ(prompts.lastDefaultSuffix, QStringLiteral("htm"));
    EXPECT_TRUE(savePairOn()) << "cancelled: nothing written";
    // Creating the window makes quorvel.ini, so it is the one file expected in the folder after a
    // cancelled save.
    EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files), QStringList{u"quorvel.ini"_qs});

    const QString target = path(QStringLiteral("new.htm"));
    prompts.saveResults.push_back(target);
    trigger("menuFileSave");
    EXPECT_EQ(readFile(target), "text");
    EXPECT_EQ(window->currentFileName(), target);
    // Save As leaves the bare name in the status bar, whereas a plain save adds a word after it.
    EXPECT_EQ(statusText(), u' ' + target);
    EXPECT_FALSE(savePairOn());
}

TEST_F(FileCommandsTest, SaveAsToAnExistingFileAsksFirst)
{
    const QString existing = page("existing.htm", "old");
    createWindow();
    type(QStringLiteral("new"));
    // Typing does not turn the undo pair on; it goes with runs.
    EXPECT_FALSE(undoPairOn());

    prompts.saveResults.push_back(existing);
    prompts.answers.push_back(platform::Answer::No);
    trigger("menuFileSaveAs");
    // The overwrite question is recorded apart from the Save As dialog, so each attempt here needs
    // both a queued name and a queued answer.
    EXPECT_EQ(prompts.texts(Kind::YesNo),
              QStringList{QStringLiteral("Перезаписать ") + existing + QStringLiteral(" ?")});
    EXPECT_EQ(readFile(existing), "old");
    EXPECT_TRUE(savePairOn());
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
    EXPECT_EQ(statusText(), QStringLiteral(" Untitled"));

    prompts.saveResults.push_back(existing);
    prompts.answers.push_back(platform::Answer::Yes);
    trigger("menuFileSaveAs");
    EXPECT_EQ(readFile(existing), "new");
    EXPECT_EQ(window->currentFileName(), existing);
    EXPECT_FALSE(savePairOn());
}

TEST_F(FileCommandsTest, AFailedSaveChangesNothing)
{
    // A regular file where the path needs a folder makes the write fail for root too, which a mere
    // permission bit would not.
    writeFile(path(QStringLiteral("plain")), "x");
    const QString unwritable = path(QStringLiteral("plain/page.htm"));
    const QString file = page("page.htm", "a");
    createWindow();
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");
    type(QStringLiteral("b"));
    // Taken after the typing, so that the comparisons below see just what the failed saves do.
    const QString status = statusText();

    prompts.saveResults.push_back(unwritable);
    trigger("menuFileSaveAs");
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Cannot create file ") + unwritable + u'.'});
    EXPECT_TRUE(savePairOn());
    EXPECT_EQ(window->currentFileName(), file);
    EXPECT_EQ(statusText(), status);

    // The document's own file replaced by a folder: once told to overwrite what changed on
    // disk, Save fails the same way.
    prompts.records.clear();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    prompts.answers.push_back(platform::Answer::Yes);
    trigger("menuFileSave");
    // Swapping the file for a folder counts as a change on disk, so Save first asks a Choice,
    // which takes the queued Yes. Without that answer the write, and with it the error under test,
    // might not be reached.
    EXPECT_EQ(prompts.texts(Kind::Choice).size(), 1);
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{QStringLiteral("Cannot create file ") + file + u'.'});
    EXPECT_TRUE(savePairOn());
    EXPECT_EQ(statusText(), status);
}

// ---- the program's own dialogs and boxes

class WidgetDialogsTest : public FileCommandsTest
{
protected:
    void createWindowWithWidgetDialogs()
    {
        // Otherwise Qt may ask the application to quit once its last window closes, which would
        // disturb the event loops of later dialogs.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<MainWindow>(widgetPrompts, shell,
                                              locations(programFolder(), settingsPath()));
        // The window takes the prompts in its constructor, so they can get it as their parent only
        // afterwards.
        widgetPrompts.setParent(window.get());
        window->show();
    }

    platform::WidgetUserPrompts widgetPrompts;
};

// The Open dialog takes typed names as they are; whether the first names a file is for the
// command to tell, with its notice. Several names typed at once all come back.
TEST_F(WidgetDialogsTest, TypedNamesReachTheOpenCommand)
{
    page("one.htm");
    page("two.htm");
    // Auto-start is off here, so two existing names give the batch notice; in the last case the
    // missing first name wins over the count.
    const struct
    {
        QString typed;
        QString notice;
    } cases[] = {
        {u"missing.htm"_qs, QStringLiteral("Невозможно открыть файл ") + path(u"missing.htm"_qs)},
        {u"\"one.htm\" \"two.htm\""_qs, u"Для пакетной обработки включите [x]АвтоСтарт"_qs},
        {u"\"missing.htm\" \"one.htm\""_qs,
         QStringLiteral("Невозможно открыть файл ") + path(u"missing.htm"_qs)},
    };
    createWindowWithWidgetDialogs();
    for (const auto &each : cases) {
        // The values are copied out because the message box is gone by the time they are checked.
        struct Box
        {
            QString title;
            QString text;
            QMessageBox::Icon icon;
            qsizetype buttons;
        };
        std::vector<Box> boxes;
        // Both watchers have to be in place before trigger(), which does not come back until the
        // dialog and the box have been dealt with.
        ModalWatcher<QMessageBox> boxWatcher([&](QMessageBox &box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.buttons().size()});
            box.done(QMessageBox::Ok);
        });
        // Starts as false, so the check also fails if the handler never gets to the button.
        bool openButtonEnabled = false;
        ModalWatcher<QFileDialog> dialogWatcher([&](QFileDialog &dialog) {
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            if (name != nullptr && buttons != nullptr) {
                dialog.activateWindow();
                // The name field can take the keyboard focus only in an active window.
                EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
                name->setFocus();          // typed into the field, as a user does
                name->setText(each.typed); // as pasted: no completion list
                // Read before Return is sent, as that may close the dialog. The button has to be
                // enabled for a missing name too, or the command would not get to see it.
                openButtonEnabled = buttons->button(QDialogButtonBox::Open)->isEnabled();
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                ADD_FAILURE() << "no name field or buttons in the Open dialog";
            }
            // If Return did not close the dialog, it is dismissed here; left open, it would keep
            // trigger() waiting and hang the test.
            if (dialog.isVisible())
                dialog.reject();
        });
        trigger("menuFileOpen");

        const std::string typed = each.typed.toStdString();
        EXPECT_TRUE(openButtonEnabled) << typed;
        // An ASSERT, as the lines below index boxes[0]. The document is never modified in this
        // test, so no save question adds a second box.
        ASSERT_EQ(boxes.size(), 1u) << typed;
        EXPECT_EQ(boxes[0].text, each.notice) << typed;
        EXPECT_EQ(boxes[0].title, QStringLiteral("Quorvel")) << typed;
        EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon) << typed;
        EXPECT_EQ(boxes[0].buttons, 1) << typed;
        // A refused name leaves the window untitled, so the next case starts from the same state.
        EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled")) << typed;
    }
}

// ---- closing

class CloseTest : public FileCommandsTest
{
protected:
    // Written by hand, so that the closing tests need neither a run nor a preview to have
    // something to clean up.
    void makeWorkFiles()
    {
        writeFile(path(QStringLiteral("HTMLsave.$$$")), "snapshot");
        writeFile(path(QStringLiteral("HTMLview.htm")), "preview");
    }
    // True if either file is left. A false result therefore proves both gone, while a true one
    // shows just that at least one remains.
    bool workFilesExist() const
    {
        return QFile::exists(path(QStringLiteral("HTMLsave.$$$"))) ||
               QFile::exists(path(QStringLiteral("HTMLview.htm")));
    }
};

TEST_F(CloseTest, AnUnmodifiedDocumentClosesWithoutAQuestion)
{
    createWindow();
    makeWorkFiles();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(prompts.records.empty());
    EXPECT_FALSE(workFilesExist());
}

TEST_F(CloseTest, ExitAfterASaveClosesWithoutAQuestion)
{
    const QString file = page("page.htm");
    createWindow();
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");
    press(Qt::Key_F9);
    press(Qt::Key_F2);
    // Drops the record of the Open dialog, so that the check below sees nothing but what the exit
    // brings up.
    prompts.records.clear();
    trigger("menuExit");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompts.records.empty());
    EXPECT_FALSE(workFilesExist());
}

TEST_F(CloseTest, TheQuestionAtClosing)
{
    const QString target = path(QStringLiteral("kept.htm"));
    createWindow();
    type(QStringLiteral("текст"));
    // Made once for all three attempts: the two refused ones must leave them for the last to
    // remove.
    makeWorkFiles();

    // Cancel: the window stays, the snapshot too.
    prompts.answers.push_back(platform::Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{QStringLiteral("Сохранить изменения в Untitled?")});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("HTMLsave.$$$"))));

    // Yes and the Save As dialog cancelled: nothing was saved, so the window stays open.
    prompts.answers.push_back(platform::Answer::Yes);
    EXPECT_FALSE(window->close());
    // The records pile up over the attempts, so the newest one is looked at: Save As came up, and
    // with no result queued it was cancelled.
    EXPECT_EQ(prompts.records.back().kind, Kind::SaveFile);
    EXPECT_EQ(editorBytes(), cp1251(u8"текст"));
    EXPECT_TRUE(workFilesExist());

    // Yes and a file chosen: saved, closed, the work files gone.
    prompts.answers.push_back(platform::Answer::Yes);
    prompts.saveResults.push_back(target);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(readFile(target), cp1251(u8"текст"));
    EXPECT_FALSE(workFilesExist());
}

TEST_F(CloseTest, NoDropsTheChanges)
{
    createWindow();
    type(QStringLiteral("x"));
    prompts.answers.push_back(platform::Answer::No);
    EXPECT_TRUE(window->close());
    // Neither a document nor a work file is left behind, just the settings.
    EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files), QStringList{u"quorvel.ini"_qs});
}

TEST_F(CloseTest, AnErrorWhileClosingKeepsTheWindowOpenSilently)
{
    const QString file = page("page.htm");
    createWindow();
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");
    type(QStringLiteral("x"));
    makeWorkFiles();
    // A folder in place of the document's file keeps the save behind the Yes from succeeding,
    // whoever runs the test.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));

    prompts.records.clear();
    prompts.answers.push_back(platform::Answer::Yes);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // The Save command reports "Cannot create file" for such a folder; closing shows no error box
    // and simply leaves the window, the changes and the work files in place.
    EXPECT_TRUE(prompts.texts(Kind::Error).isEmpty());
    EXPECT_TRUE(workFilesExist());
    EXPECT_TRUE(savePairOn());
}

// A close request that arrives while a run handles window-system events is refused.
TEST_F(CloseTest, ACloseRequestDuringARunIsRefused)
{
    createWindow();
    // Starts as true, so the test also fails if the run never calls the function below.
    bool closed = true;
    // The run calls this function to get its options, which puts the close() in the middle of the
    // run without any timing.
    window->setOptions(
        [this, &closed] {
            closed = window->close();
            return engine::Options{};
        },
        {});
    setEditorBytes("line");
    trigger("menuGo");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window->isVisible());
    // The text is modified, yet no save question was asked: the refusal comes before it.
    EXPECT_TRUE(prompts.records.empty());
}
