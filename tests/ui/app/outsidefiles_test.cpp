// Files from outside the Open dialog: named on the command line or dropped on the window, they
// are opened as if chosen in the dialog.
#include "app/commandlinefiles.h"
#include "app/filedrops.h"
#include "app/programicon.h"
#include "mainwindowfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

using app::commandLineFiles;
using app::FileDrops;
using app::programIcon;
using Kind = testing_ui::ScriptedPrompts::Kind;

namespace {

// The empty line between the paragraphs is the one thing a run of this fixture changes, so
// comparing a file's bytes with the two constants tells whether it was optimized and saved.
const std::string kPage = "<p>one</p>\r\n\r\n<p>two</p>\r\n";
// kPage after a run with the empty lines switch of OutsideFilesTest.
const std::string kPageOptimized = "<p>one</p>\r\n<p>two</p>\r\n";

} // namespace

TEST(CommandLineFiles, NamesBecomeFullPathsInTheirOrder)
{
    // Relative names are resolved against the current folder, so the expected paths are built from
    // it and the test may be started anywhere.
    const QString here = QDir::currentPath();
    struct Case
    {
        QStringList arguments;
        QStringList files;
    };
    // The first argument is the program and yields no file. After "--" a name may begin with a
    // dash, and "sub/../c d.html" is reduced to "c d.html" in the current folder, whether or not
    // "sub" exists there.
    const Case cases[] = {
        {{QStringLiteral("quorvel")}, {}},
        {{QStringLiteral("quorvel"), QStringLiteral("b.htm"), QStringLiteral("/tmp/a.htm")},
         {here + QStringLiteral("/b.htm"), QStringLiteral("/tmp/a.htm")}},
        {{QStringLiteral("quorvel"), QStringLiteral("--"), QStringLiteral("-x.htm"),
          QStringLiteral("sub/../c d.html")},
         {here + QStringLiteral("/-x.htm"), here + QStringLiteral("/c d.html")}},
    };
    for (const Case &each : cases)
        EXPECT_EQ(commandLineFiles(each.arguments), each.files)
            << each.arguments.join(u' ').toStdString();
}

TEST(ProgramIcon, EverySizeOfTheThemeIcon)
{
    const QIcon icon = programIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        // QIcon::pixmap may return a smaller picture than the one asked for, so an exact match
        // shows that the size really is there.
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;
    }
}

class OutsideFilesTest : public MainWindowTest
{
protected:
    // Set before a test creates its window, so that each run in this fixture removes empty lines.
    void SetUp() override { options.set(engine::Switch::ES, true); }

    // Hides the two-argument page() of the base class and fixes the bytes to kPage; what comes
    // back is the path of the file.
    QString page(const char *name) const { return MainWindowTest::page(name, kPage); }

    /// Drops `paths` as a file manager would, on the editor, and lets the drop finish.
    void drop(const QStringList &paths, QWidget *target) const
    {
        // The events keep only a pointer to the data, so it has to live until the whole drop is
        // over.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &each : paths)
            urls << QUrl::fromLocalFile(each);
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent straight to the target, so the event filters installed on it see it first. The
        // enter comes before the drop, as in a real drag, and has to be accepted by itself.
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        // The files may be opened only after the drop event has returned; callers check the result
        // right after drop(), so the queue is run here.
        QCoreApplication::processEvents();
    }
};

TEST_F(OutsideFilesTest, OneFileIsOpenedAsFromTheDialog)
{
    const QString file = page("page.htm");
    createWindow();
    window->openFiles({file});

    EXPECT_EQ(editorBytes(), kPage);
    EXPECT_EQ(window->currentFileName(), file);
    EXPECT_EQ(statusText(), u' ' + file + QStringLiteral(" загружен... "));
    // Loading text into the editor is no change by the user, so there is nothing to save yet.
    EXPECT_FALSE(savePairOn());
    // Opening a file moves IniDir to the file's folder, and here it is stored with the separator
    // at its end.
    EXPECT_TRUE(settingsFile().contains("IniDir=" + QFile::encodeName(folderPath()) + "/\r\n"));
    EXPECT_TRUE(prompts.records.empty()) << "no dialog and no notice";
}

TEST_F(OutsideFilesTest, SeveralFilesRunAsTheBatchWithAutoStartOnceTheUserAgrees)
{
    const QString first = page("one.htm");
    const QString second = page("two.htm");
    const QString third = page("three.htm");
    createWindow();
    turnAutoStartOn();
    // The typed text would bring up the save-changes question as soon as anything were loaded,
    // which makes it visible how far the refused batch got.
    type(QStringLiteral("изменено"));

    // No: nothing loaded, nothing saved, not even the save-changes question.
    prompts.answers.push_back(platform::Answer::No);
    window->openFiles({first, second, third});
    EXPECT_EQ(
        prompts.texts(Kind::YesNo),
        QStringList{QStringLiteral("Файлов: 3. Оптимизировать их и сохранить поверх прежних?")});
    EXPECT_TRUE(prompts.texts(Kind::YesNoCancel).isEmpty());
    // Byte for byte as written: the refusal comes before the first file is touched.
    for (const QString &file : {first, second, third})
        EXPECT_EQ(readFile(file), kPage);
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(savePairOn());

    // Yes, then No to saving the typed text: the batch.
    prompts.records.clear();
    // The answers are used in the order of the questions: first the agreement to the batch, then
    // the question about the typed text.
    prompts.answers = {platform::Answer::Yes, platform::Answer::No};
    window->openFiles({first, second});
    EXPECT_EQ(
        prompts.texts(Kind::YesNo),
        QStringList{QStringLiteral("Файлов: 2. Оптимизировать их и сохранить поверх прежних?")});
    EXPECT_EQ(readFile(first), kPageOptimized);
    EXPECT_EQ(readFile(second), kPageOptimized);
    // The third file was named only in the refused call, so it shows that the second call did not
    // pick up the earlier list.
    EXPECT_EQ(readFile(third), kPage);
    // The last file of the batch stays in the editor as the current document.
    EXPECT_EQ(window->currentFileName(), second);
    EXPECT_EQ(prompts.texts(Kind::Notice),
              QStringList{QStringLiteral("Оптимизация 2x файлов завершена")});
}

TEST_F(OutsideFilesTest, OneFileAndTheOpenDialogsBatchAskNothing)
{
    const QString first = page("one.htm");
    const QString second = page("two.htm");
    createWindow();
    turnAutoStartOn();
    // With AutoStart on, a single file is run as soon as it is loaded, but the result stays in the
    // editor until the user saves it.
    window->openFiles({first});
    EXPECT_EQ(readFile(first), kPage) << "one file is optimized in the editor, not saved";
    EXPECT_EQ(editorBytes(), kPageOptimized);
    prompts.openResults.push_back({first, second});
    prompts.answers.push_back(platform::Answer::No); // the save-changes question
    trigger("menuFileOpen");
    // The agreement is asked only for files from outside; a selection made in the Open dialog goes
    // straight to the batch, which overwrites the second file here.
    EXPECT_TRUE(prompts.texts(Kind::YesNo).isEmpty());
    EXPECT_EQ(readFile(second), kPageOptimized);
}

TEST_F(OutsideFilesTest, SeveralFilesWithoutAutoStartGetTheNotice)
{
    createWindow();
    // AutoStart is off at a first start, so several files are refused as a whole: the first is not
    // loaded either, and the document stays "Untitled".
    window->openFiles({page("one.htm"), page("two.htm")});
    EXPECT_EQ(prompts.texts(Kind::Notice),
              QStringList{QStringLiteral("Для пакетной обработки включите [x]АвтоСтарт")});
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
    EXPECT_EQ(readFile(path(QStringLiteral("one.htm"))), kPage);
}

TEST_F(OutsideFilesTest, AMissingFileGetsTheCannotOpenNotice)
{
    // path() only forms the name; no such file is written.
    const QString missing = path(QStringLiteral("missing.htm"));
    createWindow();
    setEditorBytes("kept");
    prompts.answers.push_back(platform::Answer::No);
    window->openFiles({missing});
    EXPECT_EQ(prompts.texts(Kind::Notice),
              QStringList{QStringLiteral("Невозможно открыть файл ") + missing});
    // A failed opening must leave both the text and the name of the document as they were.
    EXPECT_EQ(editorBytes(), "kept");
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
}

TEST_F(OutsideFilesTest, UnsavedChangesAreAskedAboutFirst)
{
    const QString file = page("page.htm");
    createWindow();
    type(QStringLiteral("изменено"));
    // Cancel gives up the opening itself, so the typed text stays and can still be saved.
    prompts.answers.push_back(platform::Answer::Cancel);
    window->openFiles({file});
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{QStringLiteral("Сохранить изменения в Untitled?")});
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(savePairOn());
}

TEST_F(OutsideFilesTest, FilesDroppedOnTheEditorOrTheWindowAreOpened)
{
    const QString first = page("one.htm");
    const QString second = page("two.htm");
    createWindow();
    // The text area of a QPlainTextEdit is its viewport, and that is where drops on the text
    // arrive.
    drop({first}, memo()->viewport());
    EXPECT_EQ(window->currentFileName(), first);
    EXPECT_EQ(editorBytes(), kPage) << "opened, not pasted as a name";

    turnAutoStartOn();
    // One answer is enough: the page dropped before is unchanged, so only the batch asks.
    prompts.answers.push_back(platform::Answer::Yes);
    drop({first, second}, window.get());
    EXPECT_EQ(readFile(second), kPageOptimized);
    EXPECT_EQ(prompts.texts(Kind::Notice),
              QStringList{QStringLiteral("Оптимизация 2x файлов завершена")});
}

TEST(FileDrops, FilesAreRefusedWhileTheyCannotBeTaken)
{
    QWidget target;
    target.setAcceptDrops(true);
    QStringList handed;
    // The third argument is asked whether files can be taken now; here it refuses each time, so
    // the handler must never be called.
    FileDrops drops(
        &target, [&handed](const QStringList &paths) { handed = paths; }, [] { return false; });
    target.installEventFilter(&drops);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.htm"))});
    const QPoint at(1, 1);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.accept(); // a refusal must take it back
    QCoreApplication::sendEvent(&target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // A window system may still deliver the drop: its files are not taken.
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &dropped);
    // Handing over may wait in the event queue; without running it the check below would pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(handed.isEmpty());
}

TEST(FileDrops, OnlyLocalFilesCount)
{
    QMimeData data;
    EXPECT_TRUE(FileDrops::localFiles(&data).isEmpty());
    data.setText(QStringLiteral("/tmp/page.htm"));
    EXPECT_TRUE(FileDrops::localFiles(&data).isEmpty()) << "dragged text stays text";
    // The web address is left out, and the local files keep the order in which they were dragged,
    // b before a.
    data.setUrls({QUrl(QStringLiteral("https://example.org/page.htm")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/b.htm")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/a.htm"))});
    EXPECT_EQ(FileDrops::localFiles(&data),
              (QStringList{QStringLiteral("/tmp/b.htm"), QStringLiteral("/tmp/a.htm")}));
}
