#include "mainwindow.h"

#include "about/aboutdialog.h"
#include "codeeditor.h"
#include "engine/optimizationrun.h"
#include "engine/tableencoding.h"
#include "engine/textlimit.h"
#include "filedrops.h"
#include "filenames.h"
#include "files/documentfile.h"
#include "findbar.h"
#include "gateddocument.h"
#include "gotolinebar.h"
#include "helpwindow.h"
#include "htmlhighlighter.h"
#include "platform/clicklabel.h"
#include "platform/cp1251codec.h"
#include "platform/guarded.h"
#include "platform/shell.h"
#include "platform/textcodec.h"
#include "platform/userprompts.h"
#include "previewcopy.h"
#include "recentfilesmenu.h"
#include "runstatus.h"
#include "settings/programlocations.h"
#include "settings/settingskeys.h"
#include "settings/windowplacement.h"
#include "undocopy.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <utility>

namespace app {

namespace {

// A starting folder is held without its trailing "/", the root folder excepted.
QString startFolderOf(const QString &folder)
{
    if (folder.size() > 1 && folder.endsWith(u'/'))
        return folder.chopped(1);
    return folder;
}

} // namespace

MainWindow::MainWindow(platform::UserPrompts &prompts, platform::Shell &shell,
                       const settings::ProgramLocations &locations, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts), m_shell(shell),
      m_workFiles(fromFileSystemName(locations.workFolder)),
      m_documentsFolder(fromFileSystemName(locations.documentsFolder)),
      m_store(locations.settingsPath), m_ui(*this), m_document(*m_ui.Memo),
      m_files(*this, m_document, m_state, prompts, m_store), m_paintPump(*this),
      m_recentFiles(new RecentFilesMenu(*m_ui.menuRecent, m_store,
                                        [this](const QString &path) { openFiles({path}); }))
{
    m_files.setNamedFileListener([this](const QString &path) { m_recentFiles->add(path); });
    renderState();
    colourMarkup();
    connectCommands();
    acceptFileDrops();
    m_document.setEncodingListener(
        [this](engine::TextEncoding encoding) { showEncoding(encoding); });
    // The creation's own failure rule: the error box, and the remaining steps are skipped.
    guarded([this] { readSettings(); });
    restorePlacement();
}

MainWindow::~MainWindow() = default;

template <typename Handler> void MainWindow::guarded(Handler &&handler)
{
    platform::runGuarded(m_prompts, std::forward<Handler>(handler));
}

void MainWindow::connectCommands()
{
    const MainWindowUi &ui = m_ui;
    auto bind = [this](auto *sender, auto signal, void (MainWindow::*handler)()) {
        connect(sender, signal, this, handler);
    };
    bind(ui.menuFileOpen, &QAction::triggered, &MainWindow::open);
    bind(ui.menuFileSave, &QAction::triggered, &MainWindow::save);
    bind(ui.menuFileSaveAs, &QAction::triggered, &MainWindow::saveAs);
    connect(ui.menuExit, &QAction::triggered, this, &QWidget::close);
    connect(ui.menuReadCp1251, &QAction::triggered, this,
            [this] { readAs(engine::TextEncoding::Windows1251); });
    connect(ui.menuReadUtf8, &QAction::triggered, this,
            [this] { readAs(engine::TextEncoding::Utf8); });

    bind(ui.menuGo, &QAction::triggered, &MainWindow::optimize);
    bind(ui.menuUndo, &QAction::triggered, &MainWindow::undoOptimization);
    bind(ui.menuView, &QAction::triggered, &MainWindow::preview);
    bind(ui.menuOptions, &QAction::triggered, &MainWindow::showOptions);
    bind(ui.menuChanges, &QAction::triggered, &MainWindow::showChanges);
    bind(ui.menuBatchTotals, &QAction::triggered, &MainWindow::showBatchTotals);
    bind(ui.menuAbout, &QAction::triggered, &MainWindow::showAbout);
    bind(ui.menuHelp, &QAction::triggered, &MainWindow::showHelp);

    // The edit commands, from the Edit menu and from the editor's context menu alike.
    const auto editCommand = [&ui](QAction *menuItem, QAction *popUpItem, auto slot) {
        for (QAction *action : {menuItem, popUpItem})
            QObject::connect(action, &QAction::triggered, ui.Memo, slot);
    };
    editCommand(ui.menuEditUndo, ui.popUpUndo, &QPlainTextEdit::undo);
    connect(ui.menuEditRedo, &QAction::triggered, ui.Memo, &QPlainTextEdit::redo);
    editCommand(ui.menuEditCut, ui.popUpCut, &QPlainTextEdit::cut);
    editCommand(ui.menuEditCopy, ui.popUpCopy, &QPlainTextEdit::copy);
    editCommand(ui.menuEditPaste, ui.popUpPaste, &QPlainTextEdit::paste);
    editCommand(ui.menuEditSelectAll, ui.popUpSelectAll, &QPlainTextEdit::selectAll);
    bind(ui.menuEditClear, &QAction::triggered, &MainWindow::deleteSelection);
    bind(ui.popUpClear, &QAction::triggered, &MainWindow::deleteSelection);
    bind(ui.menuEditSelectFont, &QAction::triggered, &MainWindow::chooseFont);
    connect(ui.menuEditFind, &QAction::triggered, ui.findBar,
            [this] { m_ui.findBar->open(false); });
    connect(ui.menuEditReplace, &QAction::triggered, ui.findBar,
            [this] { m_ui.findBar->open(true); });
    connect(ui.menuEditFindNext, &QAction::triggered, ui.findBar, &FindBar::findNext);
    connect(ui.menuEditFindPrevious, &QAction::triggered, ui.findBar, &FindBar::findPrevious);
    connect(ui.menuEditGoToLine, &QAction::triggered, ui.goToLineBar, &GoToLineBar::open);

    bind(ui.Memo, &QPlainTextEdit::textChanged, &MainWindow::documentWasModified);
    bind(ui.chkAuto, &QCheckBox::toggled, &MainWindow::autoStartToggled);
    bind(ui.labAutoStart, &platform::ClickLabel::clicked, &MainWindow::toggleAutoStart);
    connect(ui.Memo, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_ui.PopupMenu->popup(m_ui.Memo->viewport()->mapToGlobal(at));
    });
}

// The document state shown: the buttons use the menu actions, so they follow them.
void MainWindow::renderState()
{
    const MainWindowUi &ui = m_ui;
    connect(&m_state, &DocumentState::modifiedChanged, ui.menuFileSave, &QAction::setEnabled);
    connect(&m_state, &DocumentState::undoAvailableChanged, ui.menuUndo, &QAction::setEnabled);
    connect(&m_state, &DocumentState::statusTextChanged, ui.StatusText, &QLabel::setText);
    ui.menuFileSave->setEnabled(m_state.isModified());
    ui.menuUndo->setEnabled(m_state.isUndoAvailable());
    ui.StatusText->setText(m_state.statusText());
}

void MainWindow::setOptions(std::function<engine::Options()> currentOptions,
                            std::function<void()> optionsCommand)
{
    m_currentOptions = std::move(currentOptions);
    m_optionsCommand = std::move(optionsCommand);
}

QString MainWindow::statusText() const
{
    return m_state.statusText();
}

void MainWindow::showStatusNote(const QString &text)
{
    m_state.setStatusText(text);
}

// ---- creation and state

void MainWindow::readSettings()
{
    setWindowTitle(windowTitle() + u' ' + QStringLiteral(QUORVEL_VERSION));

    // The settings store was opened with the window (it only remembers the path).
    const QString iniDir = fromFileSystemName(m_store.readText(settings::kIniDirKey, ""));
    if (!iniDir.isEmpty()) {
        m_files.setStartFolder(iniDir);
    } else {
        const QString folder = startFolderOf(m_documentsFolder);
        m_files.setStartFolder(folder);
        m_store.writeText(settings::kIniDirKey, fileSystemName(folder));
    }

    const QString fontName = platform::decodeCp1251(
        m_store.readText(settings::kFontNameKey, settings::kFontNameDefault));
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

    m_state.setCurrentFile(untitledFileName());
}

void MainWindow::documentWasModified()
{
    m_state.setModified(true);
    // The view of the last run's changes reads the text the run left: an edit after it, or
    // another page loaded, ends it.
    if (m_longOperations == 0 && m_lastRun) {
        m_lastRun.reset();
        m_ui.menuChanges->setEnabled(false);
    }
}

void MainWindow::storeAutoStart()
{
    m_store.writeFlag(settings::kAutoStartKey, m_ui.chkAuto->isChecked());
}

void MainWindow::autoStartToggled()
{
    guarded([this] { storeAutoStart(); });
}

void MainWindow::toggleAutoStart()
{
    guarded([this] {
        {
            const QSignalBlocker blocker(m_ui.chkAuto);
            m_ui.chkAuto->toggle();
        }
        storeAutoStart(); // what the state change runs
        storeAutoStart();
    });
}

void MainWindow::focusEditor()
{
    m_document.focus();
}

bool MainWindow::isAutoStartOn() const
{
    return m_ui.chkAuto->isChecked();
}

// Where the window was when it last closed, as far as it is still on a screen: a size larger
// than the screen shrinks to it, a place off every screen is not taken.
void MainWindow::restorePlacement()
{
    const std::optional<settings::WindowPlacement> placement =
        settings::readWindowPlacement(m_store);
    if (!placement)
        return;
    const QRect stored(placement->left, placement->top, placement->width, placement->height);
    const QScreen *shownOn = QGuiApplication::screenAt(stored.center());
    if (shownOn != nullptr)
        move(stored.topLeft());
    else
        shownOn = screen();
    const QSize room = shownOn != nullptr ? shownOn->availableGeometry().size() : stored.size();
    resize(stored.size().boundedTo(room));
    if (placement->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Part of an accepted close; a refused write must not keep the window open, so it is dropped.
void MainWindow::storePlacement()
{
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : QRect(pos(), size());
    try {
        settings::storeWindowPlacement(
            m_store, {normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()});
    } catch (const settings::SettingsError &) {
    }
}

// The page's markup is coloured unless the page is too large; a page loaded, or replaced by a
// run, decides anew. The line numbers take their width for it while the editor is empty.
void MainWindow::colourMarkup()
{
    m_highlighter = new HtmlHighlighter(*m_ui.Memo);
    m_highlighter->setColourCondition([this] { return m_longOperations == 0; });
    m_document.setReplaceListener([this](qsizetype characters, int lines) {
        const bool coloured = characters <= kColouredPageLimit;
        m_highlighter->setEnabled(coloured);
        m_ui.labColours->setVisible(!coloured);
        m_ui.Memo->sizeGutterFor(lines);
    });
}

// ---- long operations

bool MainWindow::runOptimization()
{
    const LongOperation operation(*this);
    const EditorDocument::EditGroup edits(m_document);
    // The undo copy and the run read the editor's text once.
    const EditorDocument::OneRead oneRead(m_document);
    focusEditor();
    // The snapshot holds the text from before the first change. It is written while the run
    // works its lines out, and the run changes the document, or drops the last run's
    // changes, only once it is written: a failure stops the run before anything changes, and
    // takes back the run's progress. Undo offers a snapshot only when there is one.
    UndoCopy copy(m_document.text(), fileSystemName(m_workFiles.snapshotPath()));
    GatedDocument document(m_document, [&, statusBefore = m_state.statusText()] {
        try {
            copy.finish();
        } catch (...) {
            m_state.setUndoAvailable(false);
            m_state.setStatusText(statusBefore);
            throw;
        }
        m_state.setUndoAvailable(true);
        m_lastRun.reset();
        m_ui.menuChanges->setEnabled(false);
    });
    // The table's rows are held as Windows-1251; a UTF-8 document needs them in UTF-8.
    const engine::Options options =
        engine::optionsForEncoding(m_currentOptions(), m_document.encoding());
    // The changes view draws the lines in sight from the run's line map.
    engine::RunTuning tuning;
    tuning.lineMap = true;
    try {
        engine::RunResult result = engine::optimizationRun(
            document, options,
            [this](int lineCount, int index) { showRunProgress(lineCount, index); }, tuning);
        document.open();
        m_state.setStatusText(summaryText(result));
        if (m_inBatch) {
            ++m_batch.files;
            m_batch.lengthBefore += result.lengthBefore;
            m_batch.lengthAfter += result.lengthAfter;
            m_batch.record.add(result.record);
        }
        m_lastRun = std::move(result.record);
        m_lastHazards = std::move(result.hazards);
        m_ui.menuChanges->setEnabled(true);
        return true;
    } catch (const engine::TextTooLargeError &stop) {
        document.open();
        m_state.setStatusText(textTooLargeText(stop.line(), stop.row(), stop.limit()));
        return false;
    } catch (const engine::PassOutOfWorkError &stop) {
        document.open();
        m_state.setStatusText(passOutOfWorkText(stop.line(), stop.row()));
        return false;
    }
}

void MainWindow::showRunProgress(int lineCount, int index)
{
    // Between repaints nobody could see the text, and the summary replaces it at the end.
    if (!isRepaintDue())
        return;
    m_document.revealChanges();
    m_state.setStatusText(progressText(lineCount, index));
    keepPainted();
}

void MainWindow::beginLongOperation()
{
    if (m_longOperations++ == 0)
        m_paintPump.reset();
}

void MainWindow::endLongOperation()
{
    --m_longOperations;
}

bool MainWindow::isRepaintDue() const
{
    return m_longOperations > 0 && m_paintPump.isDue();
}

void MainWindow::keepPainted()
{
    if (isRepaintDue())
        m_paintPump.pump();
}

bool MainWindow::event(QEvent *event)
{
    // The status line shows only the program's texts: no status tips from menus.
    if (event->type() == QEvent::StatusTip)
        return true;
    // Back from another program: the document's file may have changed meanwhile. Asked once the
    // activation is done, and never over a batch or another box.
    if (event->type() == QEvent::WindowActivate) {
        QTimer::singleShot(0, this, [this] {
            if (m_longOperations == 0 && QApplication::activeModalWidget() == nullptr)
                guarded([this] { m_files.checkDisk(); });
        });
    }
    return QMainWindow::event(event);
}

// ---- closing

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A long operation handles window-system events while it runs; it is not cut short.
    if (m_longOperations > 0 || !mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::mayClose()
{
    try {
        if (!m_files.maybeSave())
            return false;
        m_workFiles.removeAll();
        storePlacement();
        // Releasing the settings store writes nothing; the object stays for the options
        // dialog, which holds it until the program ends.
        return true;
    } catch (...) {
        return false;
    }
}

// ---- file commands

void MainWindow::acceptFileDrops()
{
    // A batch handles window-system events while it runs: files dropped then are refused.
    auto *drops = new FileDrops(
        this, [this](const QStringList &paths) { openFiles(paths); },
        [this] { return m_longOperations == 0; });
    setAcceptDrops(true);
    installEventFilter(drops);
    m_ui.Memo->viewport()->installEventFilter(drops);
}

void MainWindow::openFiles(const QStringList &paths)
{
    // A batch handles window-system events while it runs: a drop then is not taken.
    if (m_longOperations > 0)
        return;
    guarded([this, &paths] { m_files.openNamedFiles(paths); });
}

void MainWindow::open()
{
    guarded([this] { m_files.open(); });
}

void MainWindow::save()
{
    guarded([this] { m_files.save(); });
}

void MainWindow::saveAs()
{
    guarded([this] { m_files.saveAs(); });
}

void MainWindow::readAs(engine::TextEncoding encoding)
{
    guarded([this, encoding] { m_files.readAs(encoding); });
    // A cancelled question leaves the encoding as it was, whichever item was checked.
    showEncoding(m_document.encoding());
}

void MainWindow::showEncoding(engine::TextEncoding encoding)
{
    m_ui.labEncoding->setText(platform::encodingName(encoding));
    QAction *current =
        encoding == engine::TextEncoding::Utf8 ? m_ui.menuReadUtf8 : m_ui.menuReadCp1251;
    current->setChecked(true);
}

// ---- window commands

void MainWindow::optimize()
{
    guarded([this] { runOptimization(); });
}

void MainWindow::undoOptimization()
{
    if (!m_state.isUndoAvailable())
        return;
    guarded([this] {
        files::loadDocument(m_document, fileSystemName(m_workFiles.snapshotPath()));
        m_state.setUndoAvailable(false);
        m_lastRun.reset();
        m_ui.menuChanges->setEnabled(false);
        m_state.setStatusText(QStringLiteral(" Оптимизация отменена. ") + m_state.fileName() +
                              QStringLiteral(" восстановлен..."));
    });
}

void MainWindow::batchStarts()
{
    m_batch = BatchSummary();
    m_inBatch = true;
}

void MainWindow::batchEnds()
{
    m_inBatch = false;
    m_ui.menuBatchTotals->setEnabled(true);
}

void MainWindow::showChanges()
{
    if (!m_lastRun)
        return;
    guarded([this] {
        // The snapshot written before the run holds the text it started from.
        std::string before = files::readDocumentFile(fileSystemName(m_workFiles.snapshotPath()));
        auto *dialog = new ChangesDialog(
            std::move(before), *m_lastRun,
            [this](std::uint64_t line) { return m_document.line(static_cast<int>(line)); },
            m_document.encoding(), this, m_lastHazards);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
}

void MainWindow::showBatchTotals()
{
    auto *dialog = new BatchTotalsDialog(m_batch, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::preview()
{
    guarded([this] {
        // The copy finds the page's relative pictures and links in the document's own folder.
        const QString file = m_state.fileName();
        writePreviewCopy(m_document,
                         file == untitledFileName() ? std::string() : fileSystemName(file),
                         fileSystemName(m_workFiles.previewPath()));
        if (!m_shell.showInBrowser(m_workFiles.previewPath()))
            m_state.setStatusText(
                QStringLiteral(" Веб-браузер не найден: просмотр невозможен... "));
    });
}

void MainWindow::showOptions()
{
    guarded([this] {
        if (m_optionsCommand)
            m_optionsCommand();
    });
}

void MainWindow::showAbout()
{
    guarded([this] {
        about::AboutDialog box(m_shell, this);
        box.exec();
    });
}

void MainWindow::showHelp()
{
    if (m_help == nullptr)
        m_help = new HelpWindow(this);
    m_help->showManual();
}

void MainWindow::deleteSelection()
{
    QTextCursor cursor = m_ui.Memo->textCursor();
    cursor.removeSelectedText();
}

void MainWindow::chooseFont()
{
    guarded([this] {
        const std::optional<QFont> chosen = m_prompts.chooseFont(m_fontDialogFont);
        if (!chosen)
            return;
        m_fontDialogFont = *chosen;
        const int size =
            chosen->pointSize() > 0 ? chosen->pointSize() : QFontInfo(*chosen).pointSize();
        m_ui.Memo->setFont(QFont(chosen->family(), size));
        m_store.writeText(settings::kFontNameKey, platform::encodeCp1251(chosen->family()));
        m_store.writeNumber(settings::kFontSizeKey, size);
    });
}

} // namespace app
