#pragma once

#include "app/mainwindow.h"
#include "engine/options.h"
#include "settings/programlocations.h"
#include "tests/support/scratchfolder.h"
#include "tests/ui/harness/qstringprinter.h"
#include "tests/ui/harness/qtpath.h"
#include "tests/ui/harness/recordingshell.h"
#include "tests/ui/harness/scriptedprompts.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QAbstractButton;
class QAction;
class QPlainTextEdit;

/// A fresh main window per test: a temporary folder as ProgramFolder holding the settings
/// file, scripted prompts, a recording shell and plain options (all off) that the test may
/// change before a run.
class MainWindowTest : public ::testing::Test
{
protected:
    void TearDown() override;

    /// Creates, shows and activates the window (write the settings file first if needed).
    void createWindow();
    void createWindow(const QString &programFolder, const QString &settingsPath);

    /// The test's scratch folder, without a trailing "/".
    QString folderPath() const { return testing_ui::qtPath(folder.path()); }
    QString programFolder() const { return folderPath() + u'/'; }
    /// Portable locations: the work files and the dialogs' first folder in `programFolder`.
    static settings::ProgramLocations locations(const QString &programFolder,
                                                const QString &settingsPath);
    QString settingsPath() const { return path(QStringLiteral("quorvel.ini")); }
    QString path(const QString &name) const { return programFolder() + name; }
    /// Writes `bytes` to the file `name` in the scratch folder; its full path.
    QString page(const char *name, const std::string &bytes) const;
    /// Opens `file` through the Open command, as if it had been chosen in the dialog.
    void open(const QString &file);

    QAction *action(const char *name) const;
    QAbstractButton *button(const char *name) const;
    QPlainTextEdit *memo() const;

    /// Triggers a menu item or clicks a toolbar button by object name.
    void trigger(const char *name) const;
    void clickButton(const char *name) const;
    /// Presses a key (with modifiers) on the active window, as the keyboard would.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    /// Types text into the editor key by key (Cyrillic and emoji included).
    void type(const QString &text) const;

    /// The editor's text with its breaks as CR LF, as Windows-1251 bytes (what a save writes).
    std::string editorBytes() const;
    /// Puts bytes into the editor as the program does (not as typing).
    void setEditorBytes(const std::string &bytes) const;

    /// Checks the AutoStart box, as a click would.
    void turnAutoStartOn() const;

    /// The Save pair's state; fails the test when its two controls disagree.
    bool savePairOn() const;
    bool undoPairOn() const;

    QString statusText() const { return window->statusText(); }
    QByteArray settingsFile() const;
    void writeSettings(const QByteArray &content) const;

    testsupport::ScratchFolder folder;
    testing_ui::ScriptedPrompts prompts;
    testing_ui::RecordingShell shell;
    engine::Options options;
    int optionsShown = 0;
    std::unique_ptr<app::MainWindow> window;
};

/// Reads a whole file; empty when it cannot be read.
std::string readFile(const QString &path);
/// Writes a whole file; fails the test when it cannot.
void writeFile(const QString &path, const std::string &bytes);
/// UTF-8 text (Cyrillic included) as Windows-1251 bytes.
std::string cp1251(const char8_t *utf8);
/// What the core's in-memory run makes of `bytes` with `options`: the bytes a save writes.
std::string coreRun(const std::string &bytes, const engine::Options &options);
