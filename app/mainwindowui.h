#pragma once

class QAction;
class QCheckBox;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;
class QWidget;

namespace platform {
class ClickLabel;
}

namespace app {

class CodeEditor;
class FindBar;
class GoToLineBar;

/// The main window's controls, built and laid out on the window (which owns them) and named
/// as the window's handlers and tests know them: toolbar panel, main menu, the editor with
/// its context menu and the status line. Each toolbar button shows and triggers its menu
/// command's action, so one enabled flag drives both. Only wiring is left to the window.
struct MainWindowUi
{
    explicit MainWindowUi(QMainWindow &window);

    QWidget *panButton;
    QToolButton *btnFileOpen;
    QToolButton *btnFileSave;
    QToolButton *btnOptions;
    QToolButton *btnBrowse;
    QToolButton *btnUndo;
    QToolButton *btnGo;
    QCheckBox *chkAuto;
    platform::ClickLabel *labAutoStart;
    QToolButton *btnAbout;

    QMenuBar *MainMenu;
    QMenu *menuFile;
    QAction *menuFileOpen;
    QAction *menuFileSave;
    QAction *menuFileSaveAs;
    QMenu *menuEncoding;
    QAction *menuReadCp1251;
    QAction *menuReadUtf8;
    /// Filled by RecentFilesMenu.
    QMenu *menuRecent;
    QAction *menuExit;
    QMenu *menuEdit;
    QAction *menuEditUndo;
    QAction *menuEditRedo;
    QAction *menuEditCut;
    QAction *menuEditCopy;
    QAction *menuEditPaste;
    QAction *menuEditClear;
    QAction *menuEditSelectAll;
    QAction *menuEditFind;
    QAction *menuEditFindNext;
    QAction *menuEditFindPrevious;
    QAction *menuEditReplace;
    QAction *menuEditGoToLine;
    QAction *menuEditSelectFont;
    QMenu *menuOptimization;
    QAction *menuUndo;
    QAction *menuGo;
    QAction *menuView;
    QAction *menuOptions;
    QAction *menuChanges;
    QAction *menuBatchTotals;
    QMenu *menuQ;
    QAction *menuHelp;
    QAction *menuAbout;

    CodeEditor *Memo;
    QMenu *PopupMenu;
    QAction *popUpUndo;
    QAction *popUpCut;
    QAction *popUpCopy;
    QAction *popUpPaste;
    QAction *popUpClear;
    QAction *popUpSelectAll;
    /// Under the editor, hidden until their commands open them.
    FindBar *findBar;
    GoToLineBar *goToLineBar;

    QStatusBar *StatusBar;
    QLabel *StatusText;
    /// The document's encoding, at the right of the status line.
    QLabel *labEncoding;
    /// Shown while the page is too large for its markup to be coloured.
    QLabel *labColours;
};

} // namespace app
