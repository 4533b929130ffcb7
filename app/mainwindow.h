#pragma once

#include "changesdialog.h"
#include "documentstate.h"
#include "documentwindow.h"
#include "editordocument.h"
#include "engine/options.h"
#include "filecommands.h"
#include "mainwindowui.h"
#include "paintpump.h"
#include "settings/settingsstore.h"
#include "workfiles.h"

#include <QFont>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace platform {
class Shell;
class UserPrompts;
} // namespace platform
namespace settings {
struct ProgramLocations;
}

namespace app {

class HelpWindow;
class HtmlHighlighter;
class RecentFilesMenu;

/// The main window (object name "MainForm"): the document in the editor under the toolbar and the
/// menu, the status line, the file and window commands and the AutoStart switch.
///
/// Its creation (readSettings) sets the caption, opens the settings store and restores the
/// dialogs' starting folder, the editor font and AutoStart; an error there is shown in the
/// error box and ends the creation early. Every command runs to its end; an error ends it at
/// the failing step and is shown in the error box. A close request asks about unsaved changes,
/// then removes the work files; any error in it keeps the window open without a message.
class MainWindow : public QMainWindow, private DocumentWindow
{
    Q_OBJECT

public:
    /// `locations` names the settings file, the work folder (claimed for this window, see
    /// WorkFiles) and the dialogs' folder at the first start.
    MainWindow(platform::UserPrompts &prompts, platform::Shell &shell,
               const settings::ProgramLocations &locations, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// The one settings store of the program, for the options dialog too. It lives as long as
    /// the window; after an accepted close nothing of the window writes to it.
    settings::SettingsStore &settingsStore() { return m_store; }

    /// Where each run gets its options when it starts, and the command that shows them
    /// (showOptions): normally the options dialog's options() and exec(). Until then runs use
    /// all switches off and one empty row.
    void setOptions(std::function<engine::Options()> currentOptions,
                    std::function<void()> optionsCommand);

    /// Full path of the document's file, "Untitled" while it belongs to none.
    QString currentFileName() const { return m_state.fileName(); }

    /// Opens files named outside the Open dialog (the command line, a drop on the window) as
    /// if they had been chosen in it; errors go to the error box.
    void openFiles(const QStringList &paths);

    /// The status line's text.
    QString statusText() const;

    /// Puts a note from outside the window's commands in the status line.
    void showStatusNote(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // DocumentWindow
    void focusEditor() override;
    bool isAutoStartOn() const override;
    bool runOptimization() override;
    void beginLongOperation() override;
    void endLongOperation() override;
    void keepPainted() override;
    void batchStarts() override;
    void batchEnds() override;

    void showRunProgress(int lineCount, int index);
    bool isRepaintDue() const;
    void connectCommands();
    void renderState();
    void acceptFileDrops();
    template <typename Handler> void guarded(Handler &&handler);

    void readSettings();
    bool mayClose();
    void storeAutoStart();
    void showEncoding(engine::TextEncoding encoding);
    void colourMarkup();
    void restorePlacement();
    void storePlacement();

private slots:
    void open();
    void save();
    void saveAs();
    void readAs(engine::TextEncoding encoding);
    void optimize();
    void undoOptimization();
    void preview();
    void showOptions();
    void showAbout();
    void showHelp();
    void showChanges();
    void showBatchTotals();
    void deleteSelection();
    void chooseFont();
    void documentWasModified();
    void autoStartToggled();
    void toggleAutoStart();

private:
    platform::UserPrompts &m_prompts;
    platform::Shell &m_shell;
    const WorkFiles m_workFiles;
    const QString m_documentsFolder;
    settings::SettingsStore m_store;
    MainWindowUi m_ui;
    DocumentState m_state;
    EditorDocument m_document;
    FileCommands m_files;
    PaintPump m_paintPump;
    RecentFilesMenu *m_recentFiles;
    HelpWindow *m_help = nullptr;
    HtmlHighlighter *m_highlighter;
    int m_longOperations = 0;
    // The last run's record, with its line map, while the text is still the one it left.
    std::optional<engine::RunRecord> m_lastRun;
    std::vector<engine::Hazard> m_lastHazards; // the last run's, with m_lastRun
    bool m_inBatch = false;
    BatchSummary m_batch; // the batch under way, or the last one

    std::function<engine::Options()> m_currentOptions = [] { return engine::Options{}; };
    std::function<void()> m_optionsCommand;
    QFont m_fontDialogFont;
};

} // namespace app
