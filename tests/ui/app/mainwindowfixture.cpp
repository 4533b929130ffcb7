/*
 * Drives a real main window the way a user would and reads back what it shows and saves. A test
 * prepares files, options and scripted answers, calls createWindow, and then acts through menu
 * items, buttons and keys, which are found by object name. The window reads the options through a
 * callback into the fixture, so later changes to them still count. Text crosses between the editor
 * and the tests as Windows-1251 bytes, split into and joined from blocks by the engine's own
 * functions. The free functions at the end handle files as raw bytes and run the engine without a
 * window, for comparison.
 */
#include "mainwindowfixture.h"

#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/textblocks.h"
#include "platform/cp1251codec.h"
#include "tests/ui/harness/keytyping.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

using app::MainWindow;

void MainWindowTest::TearDown()
{
    // The window's callbacks point into this fixture, so it is destroyed while the fixture is
    // still whole.
    window.reset();
}

void MainWindowTest::createWindow()
{
    createWindow(programFolder(), settingsPath());
}

void MainWindowTest::createWindow(const QString &programFolder, const QString &settingsPath)
{
    // Otherwise closing a test's window, the only one open, could make the application quit in the
    // middle of the test run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window = std::make_unique<MainWindow>(prompts, shell, locations(programFolder, settingsPath));
    // Both callbacks capture the fixture and not a copy of the options: the first returns their
    // state at the time of the call, the second only counts how often the options were asked for.
    window->setOptions([this] { return options; }, [this] { ++optionsShown; });
    window->show();
    window->activateWindow();
    // Key presses go to the focus widget, which exists only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

settings::ProgramLocations MainWindowTest::locations(const QString &programFolder,
                                                     const QString &settingsPath)
{
    const std::string folder = QFile::encodeName(programFolder).toStdString();
    return {true, QFile::encodeName(settingsPath).toStdString(), folder, folder};
}

QString MainWindowTest::page(const char *name, const std::string &bytes) const
{
    const QString file = path(QLatin1String(name));
    writeFile(file, bytes);
    return file;
}

void MainWindowTest::open(const QString &file)
{
    // The answer has to be queued before the command is triggered, because the command asks for it
    // while it runs.
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");
}

QAction *MainWindowTest::action(const char *name) const
{
    auto *found = window->findChild<QAction *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QAbstractButton *MainWindowTest::button(const char *name) const
{
    auto *found = window->findChild<QAbstractButton *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QPlainTextEdit *MainWindowTest::memo() const
{
    return window->findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
}

void MainWindowTest::trigger(const char *name) const
{
    action(name)->trigger();
}

void MainWindowTest::clickButton(const char *name) const
{
    QTest::mouseClick(button(name), Qt::LeftButton);
}

void MainWindowTest::press(int key, Qt::KeyboardModifiers modifiers) const
{
    // Without a focus widget the key goes to the window itself, so shortcuts can still be tested.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void MainWindowTest::type(const QString &text) const
{
    testing_ui::typeTextInto(memo(), text);
}

std::string MainWindowTest::editorBytes() const
{
    std::vector<std::string> blocks;
    // Reading block by block leaves out the editor's own separators; joinBlocks puts in the breaks
    // that a save writes.
    for (QTextBlock b = memo()->document()->begin(); b.isValid(); b = b.next())
        blocks.push_back(platform::encodeCp1251(b.text()));
    return engine::joinBlocks(blocks);
}

void MainWindowTest::setEditorBytes(const std::string &bytes) const
{
    QString text;
    const std::vector<std::string> blocks = engine::splitIntoBlocks(bytes);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The break goes between blocks and not after the last: blocks "a" and "b" give "a\nb",
        // while a trailing break would add an empty line to the editor.
        if (i > 0)
            text += u'\n';
        text += platform::decodeCp1251(blocks[i]);
    }
    // Replacing the whole text this way also clears the editor's undo history.
    memo()->setPlainText(text);
}

void MainWindowTest::turnAutoStartOn() const
{
    // Setting the state leaves an already checked box on, where a click would turn it off.
    window->findChild<QCheckBox *>(QStringLiteral("chkAuto"))->setChecked(true);
}

bool MainWindowTest::savePairOn() const
{
    const bool menu = action("menuFileSave")->isEnabled();
    // A mismatch is recorded as a failure but does not end the test; the menu item's state is what
    // the caller gets.
    EXPECT_EQ(menu, button("btnFileSave")->isEnabled()) << "Save pair out of step";
    return menu;
}

bool MainWindowTest::undoPairOn() const
{
    const bool menu = action("menuUndo")->isEnabled();
    EXPECT_EQ(menu, button("btnUndo")->isEnabled()) << "Undo pair out of step";
    return menu;
}

QByteArray MainWindowTest::settingsFile() const
{
    QFile file(settingsPath());
    // A settings file that does not exist and one that is empty both give an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void MainWindowTest::writeSettings(const QByteArray &content) const
{
    writeFile(settingsPath(), content.toStdString());
}

std::string readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

void writeFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // The length is passed explicitly, so null bytes in the content are written too, and a short
    // write fails the check.
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::string cp1251(const char8_t *utf8)
{
    // The cast only changes the pointer's type, not the bytes. The text ends at its first null
    // character.
    return platform::encodeCp1251(QString::fromUtf8(reinterpret_cast<const char *>(utf8)));
}

std::string coreRun(const std::string &bytes, const engine::Options &options)
{
    // The run changes the document in place, so the result is read from the same object
    // afterwards; the caller's bytes stay as they were.
    engine::MemoryDocument document = engine::MemoryDocument::fromText(bytes);
    optimizationRun(document, options);
    return document.text();
}
