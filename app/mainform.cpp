/*
 * Runs the main window: connects buttons, menu items and the editor to their handlers, and passes
 * file work to m_files, text to m_document and the optimization to the engine. The constructor
 * wires the signals first, then restores folder, font and auto-start from the settings store.
 * Commands that reach files, settings or dialogs go through guarded(), while closing catches
 * exceptions for itself. A count of long operations ties the rest together: only while it is above
 * zero can a repaint fall due, and closing is then refused. setOptions() has to come before the
 * first run.
 */
#include "mainform.h"

#include "aboutfile.h"
#include "clicklabel.h"
#include "cp1251codec.h"
#include "documentfile.h"
#include "filenames.h"
#include "guarded.h"
#include "optimizationrun.h"
#include "settingskeys.h"
#include "shell.h"
#include "userprompts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <optional>
#include <utility>

namespace {

// A starting folder is held without its trailing "/", the root folder excepted.
QString startFolderOf(const QString &programFolder)
{
    // "/opt/prog/" becomes "/opt/prog"; "/" has size 1 and stays, since chopping it would leave an
    // empty path.
    if (programFolder.size() > 1 && programFolder.endsWith(u'/'))
        return programFolder.chopped(1);
    return programFolder;
}

} // namespace

// m_document wraps the Memo that m_ui creates, so m_ui has to be declared before it in the class:
// members are initialized in declaration order, not in the order of this list.
TMainForm::TMainForm(platform::UserPrompts &prompts, platform::Shell &shell, QString programFolder,
                     std::string settingsPath, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts), m_shell(shell),
      m_workFiles(std::move(programFolder)), m_store(std::move(settingsPath)), m_ui(*this),
      m_document(*m_ui.Memo), m_runHost(*this, m_document, m_workFiles),
      m_files(*this, m_document, prompts, m_store), m_paintPump(*this)
{
    // The signals are live before FormCreate runs, which is why it blocks those of chkAuto while
    // restoring the box.
    connectCommands();
    // The creation's own failure rule: the error box, and the remaining steps are skipped.
    guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

template <typename Handler> void TMainForm::guarded(Handler &&handler)
{
    platform::runGuarded(m_prompts, std::forward<Handler>(handler));
}

void TMainForm::connectCommands()
{
    const MainFormUi &ui = m_ui;
    // Handlers take no arguments, so Qt drops the bool that clicked, triggered and toggled carry.
    // A handler that needs the new state reads it from the widget, as storeAutoStart does.
    auto bind = [this](auto *sender, auto signal, void (TMainForm::*handler)()) {
        connect(sender, signal, this, handler);
    };
    bind(ui.btnFileOpen, &QToolButton::clicked, &TMainForm::FileOpen);
    bind(ui.menuFileOpen, &QAction::triggered, &TMainForm::FileOpen);
    bind(ui.btnFileSave, &QToolButton::clicked, &TMainForm::FileSave);
    bind(ui.menuFileSave, &QAction::triggered, &TMainForm::FileSave);
    bind(ui.menuFileSaveAs, &QAction::triggered, &TMainForm::FileSaveAs);
    bind(ui.menuExit, &QAction::triggered, &TMainForm::FileExit);

    bind(ui.btnGo, &QToolButton::clicked, &TMainForm::GoOptimization);
    bind(ui.menuGo, &QAction::triggered, &TMainForm::GoOptimization);
    bind(ui.btnUndo, &QToolButton::clicked, &TMainForm::UndoOptimization);
    bind(ui.menuUndo, &QAction::triggered, &TMainForm::UndoOptimization);
    bind(ui.btnBrowse, &QToolButton::clicked, &TMainForm::HTMLView);
    bind(ui.menuView, &QAction::triggered, &TMainForm::HTMLView);
    bind(ui.btnOptions, &QToolButton::clicked, &TMainForm::OptionsSet);
    bind(ui.menuOptions, &QAction::triggered, &TMainForm::OptionsSet);
    bind(ui.btnAbout, &QToolButton::clicked, &TMainForm::menuAboutClick);
    bind(ui.menuAbout, &QAction::triggered, &TMainForm::menuAboutClick);

    bind(ui.menuEditUndo, &QAction::triggered, &TMainForm::EditUndo);
    bind(ui.popUpUndo, &QAction::triggered, &TMainForm::EditUndo);
    bind(ui.menuEditCut, &QAction::triggered, &TMainForm::EditCut);
    bind(ui.popUpCut, &QAction::triggered, &TMainForm::EditCut);
    bind(ui.menuEditCopy, &QAction::triggered, &TMainForm::EditCopy);
    bind(ui.popUpCopy, &QAction::triggered, &TMainForm::EditCopy);
    bind(ui.menuEditPaste, &QAction::triggered, &TMainForm::EditPaste);
    bind(ui.popUpPaste, &QAction::triggered, &TMainForm::EditPaste);
    bind(ui.menuEditClear, &QAction::triggered, &TMainForm::EditClear);
    bind(ui.popUpClear, &QAction::triggered, &TMainForm::EditClear);
    bind(ui.menuEditSelectAll, &QAction::triggered, &TMainForm::EditSelectAll);
    bind(ui.popUpSelectAll, &QAction::triggered, &TMainForm::EditSelectAll);
    bind(ui.menuEditSelectFont, &QAction::triggered, &TMainForm::SelectFont);

    bind(ui.Memo, &QPlainTextEdit::textChanged, &TMainForm::MemoChange);
    bind(ui.chkAuto, &QCheckBox::toggled, &TMainForm::chkAutoClick);
    bind(ui.labAutoStart, &platform::ClickLabel::clicked, &TMainForm::chkAutoChange);
    connect(ui.Memo, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A scroll area reports this position in its viewport's coordinates, so the viewport does
        // the mapping, not the Memo.
        m_ui.PopupMenu->popup(m_ui.Memo->viewport()->mapToGlobal(at));
    });
}

// Only the address of the options is kept: the caller's object must outlive every run, and later
// changes to it reach the next run without another call.
void TMainForm::setOptions(const engine::OptionSet &options, std::function<void()> showOptions)
{
    m_options = &options;
    m_showOptions = std::move(showOptions);
}

QString TMainForm::statusText() const
{
    return m_ui.StatusText->text();
}

// ---- creation and state

void TMainForm::FormCreate()
{
    setWindowTitle(windowTitle() + u' ' + QStringLiteral("1.10"));

    // The settings store was opened with the window (it only remembers the path).
    const QString iniDir =
        QFile::decodeName(QByteArray::fromStdString(m_store.readText(settings::kIniDirKey, "")));
    // An empty value counts as not set: the program's folder is then used and written back, so the
    // next start finds it stored.
    if (!iniDir.isEmpty()) {
        m_files.setStartFolder(iniDir);
    } else {
        const QString folder = startFolderOf(m_workFiles.programFolder());
        m_files.setStartFolder(folder);
        m_store.writeText(settings::kIniDirKey, fileSystemName(folder));
    }

    const QString fontName = platform::decodeCp1251(
        m_store.readText(settings::kFontNameKey, settings::kFontNameDefault));
    // The size is in points, as QFont's constructor expects and as SelectFont stores it.
    const int fontSize = m_store.readNumber(settings::kFontSizeKey, settings::kFontSizeDefault);
    const QFont font(fontName, fontSize);
    m_ui.Memo->setFont(font);
    m_fontDialogFont = font;

    const bool autoStart = m_store.readFlag(settings::kAutoStartKey, false);
    if (autoStart != m_ui.chkAuto->isChecked()) {
        // The change handler's store, but with its error left to this creation.
        const QSignalBlocker blocker(m_ui.chkAuto);
        m_ui.chkAuto->setChecked(autoStart);
        storeAutoStart();
    }

    SetCurrentFileName(untitledFileName());
}

void TMainForm::SetCurrentFileName(const QString &name)
{
    m_currentFileName = name;
    setStatusText(u' ' + name);
}

void TMainForm::MemoChange()
{
    // textChanged also fires when code replaces the text, not just on typing, so that enables
    // saving too.
    setSavePairEnabled(true);
}

void TMainForm::storeAutoStart()
{
    m_store.writeFlag(settings::kAutoStartKey, m_ui.chkAuto->isChecked());
}

void TMainForm::chkAutoClick()
{
    guarded([this] { storeAutoStart(); });
}

void TMainForm::chkAutoChange()
{
    guarded([this] {
        {
            // With the signal blocked, chkAutoClick does not run inside this handler with a guard
            // of its own; a failed store is reported once, by the guard around this whole block.
            const QSignalBlocker blocker(m_ui.chkAuto);
            m_ui.chkAuto->toggle();
        }
        storeAutoStart(); // what the state change runs
        storeAutoStart();
    });
}

bool TMainForm::isSavePairEnabled() const
{
    // The menu item stands for both controls, as setSavePairEnabled gives the two the same state.
    return m_ui.menuFileSave->isEnabled();
}

void TMainForm::setSavePairEnabled(bool on)
{
    m_ui.menuFileSave->setEnabled(on);
    m_ui.btnFileSave->setEnabled(on);
}

void TMainForm::setUndoPairEnabled(bool on)
{
    m_ui.menuUndo->setEnabled(on);
    m_ui.btnUndo->setEnabled(on);
}

void TMainForm::setStatusText(const QString &text)
{
    m_ui.StatusText->setText(text);
}

void TMainForm::focusEditor()
{
    m_document.focus();
}

bool TMainForm::isAutoStartOn() const
{
    return m_ui.chkAuto->isChecked();
}

// ---- long operations

void TMainForm::OptimizationRun()
{
    // Locals are destroyed in reverse order, also when the run throws: the batch ends first, while
    // the long operation is still in force.
    const LongOperation operation(*this);
    const EditorDocument::Batch batch(m_document);
    engine::optimizationRun(m_document, *m_options, m_runHost);
}

void TMainForm::beginLongOperation()
{
    // Operations may nest: only the step from 0 to 1 resets the pump, so an inner one (1 to 2)
    // does not disturb the outer one's repaint timing.
    if (m_longOperations++ == 0)
        m_paintPump.reset();
}

void TMainForm::endLongOperation()
{
    --m_longOperations;
}

bool TMainForm::isRepaintDue() const
{
    // The count is tested first, so outside a long operation the pump is not asked and keepPainted
    // does nothing.
    return m_longOperations > 0 && m_paintPump.isDue();
}

void TMainForm::keepPainted()
{
    if (isRepaintDue())
        m_paintPump.pump();
}

bool TMainForm::event(QEvent *event)
{
    // The status line shows only the program's texts: no status tips from menus.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

// ---- closing

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A long operation handles window-system events while it runs; it is not cut short.
    if (m_longOperations > 0 || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TMainForm::FormCloseQuery()
{
    try {
        // The question comes before the clean-up: after a refusal the window lives on, and
        // UndoOptimization still needs the snapshot among the work files.
        if (!m_files.ConfirmSaveChanges())
            return false;
        m_workFiles.removeAll();
        // Releasing the settings store writes nothing; the object stays for the options
        // dialog, which holds it until the program ends.
        return true;
    } catch (...) {
        // An exception counts as a refusal: closeEvent ignores the event and the window stays
        // open.
        return false;
    }
}

// ---- file commands

void TMainForm::FileOpen()
{
    guarded([this] { m_files.FileOpen(); });
}

void TMainForm::FileSave()
{
    guarded([this] { m_files.FileSave(); });
}

void TMainForm::FileSaveAs()
{
    guarded([this] { m_files.FileSaveAs(); });
}

void TMainForm::FileExit()
{
    // Goes through closeEvent, so leaving by the menu meets the same checks as closing the window.
    close();
}

// ---- window commands

void TMainForm::GoOptimization()
{
    guarded([this] { OptimizationRun(); });
}

void TMainForm::UndoOptimization()
{
    if (!m_ui.menuUndo->isEnabled())
        return;
    guarded([this] {
        // Loading comes first: if it throws, the lines below are skipped, so undo stays on offer
        // and the status text is unchanged.
        engine::loadDocument(m_document, fileSystemName(m_workFiles.snapshotPath()));
        setUndoPairEnabled(false);
        setStatusText(QStringLiteral(" Оптимизация отменена. ") + m_currentFileName +
                      QStringLiteral(" восстановлен..."));
    });
}

void TMainForm::HTMLView()
{
    guarded([this] {
        // Writes the text as it stands in the editor to a separate preview file; the current file
        // name and the save controls are left alone. If the write throws, nothing is opened.
        engine::saveDocument(m_document, fileSystemName(m_workFiles.previewPath()));
        m_shell.open(m_workFiles.previewPath());
    });
}

void TMainForm::OptionsSet()
{
    guarded([this] {
        // An empty std::function would throw when called, so without a callback the command does
        // nothing.
        if (m_showOptions)
            m_showOptions();
    });
}

void TMainForm::menuAboutClick()
{
    guarded([this] {
        TAboutBox box(m_shell, this);
        box.exec();
    });
}

void TMainForm::EditUndo()
{
    m_ui.Memo->undo();
}

void TMainForm::EditCut()
{
    m_ui.Memo->cut();
}

void TMainForm::EditCopy()
{
    m_ui.Memo->copy();
}

void TMainForm::EditPaste()
{
    m_ui.Memo->paste();
}

void TMainForm::EditClear()
{
    QTextCursor cursor = m_ui.Memo->textCursor();
    // textCursor() returns a copy, but a cursor edits the document itself, so it need not be set
    // back. Without a selection nothing is removed.
    cursor.removeSelectedText();
}

void TMainForm::EditSelectAll()
{
    m_ui.Memo->selectAll();
}

void TMainForm::SelectFont()
{
    guarded([this] {
        const std::optional<QFont> chosen = m_prompts.chooseFont(m_fontDialogFont);
        if (!chosen)
            return;
        // The dialog's font keeps everything chosen, such as bold, while the editor and the store
        // get only family and size. After a restart the dialog therefore begins from those two
        // alone.
        m_fontDialogFont = *chosen;
        // pointSize() is -1 for a font sized in pixels; QFontInfo then gives the size in points,
        // for example 12 for 16 pixels at 96 dpi.
        const int size =
            chosen->pointSize() > 0 ? chosen->pointSize() : QFontInfo(*chosen).pointSize();
        m_ui.Memo->setFont(QFont(chosen->family(), size));
        // Encoded as Windows-1251 because FormCreate decodes the stored name that way; the two
        // must change together.
        m_store.writeText(settings::kFontNameKey, platform::encodeCp1251(chosen->family()));
        m_store.writeNumber(settings::kFontSizeKey, size);
    });
}
