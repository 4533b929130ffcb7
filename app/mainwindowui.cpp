/*
 * Builds the main window's controls once, from the top down: toolbar panel, editor with its two
 * bars, menu bar, context menu, status bar. The toolbar buttons are made before the menus exist
 * and stay blank until useAction ties them to menu actions at the very end, so those calls must
 * stay behind the menu code. Small helpers create the repeated parts and give them their object
 * names. Parent widgets own what is made here, and the members are plain pointers into that tree.
 * No signal is connected to a command.
 */
#include "mainwindowui.h"

#include "codeeditor.h"
#include "findbar.h"
#include "gotolinebar.h"
#include "platform/clicklabel.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kPanelHeight = 32;
constexpr int kButtonSize = 25;
// Whole-number division gives (32 - 25) / 2 = 3, so a button has 3 pixels above it and 4 below.
constexpr int kButtonTop = (kPanelHeight - kButtonSize) / 2;

// The panel has no layout, so a button stands exactly where `left` puts it and does not move when
// its neighbours change. A new or wider button means working out the later positions by hand.
QToolButton *toolButton(QWidget *panel, const char *name, int left)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, kButtonTop, kButtonSize, kButtonSize);
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, normally in the editor, so typing can go on
    // at once.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The button shows and triggers `action`, whose picture and tool tip are the button's alone:
// the menu shows neither.
void useAction(QToolButton *button, QAction *action, const QString &toolTip, const char *picture)
{
    action->setIcon(QIcon(QStringLiteral(":/quorvel/toolbar/") + QLatin1String(picture) +
                          QStringLiteral(".png")));
    action->setIconVisibleInMenu(false);
    // Without a text of its own the tool tip would be the menu caption, stripped of its "&" and
    // dots.
    action->setToolTip(toolTip);
    // The button takes over the action's icon, tool tip and enabled state and follows later
    // changes, so enabling or disabling is done on the action, not on the button.
    button->setDefaultAction(action);
}

// The menu and the action that stands for it in the bar get the same name, so a lookup by either
// type finds it. The name must be set before separators are added, because separator() builds
// theirs from it.
QMenu *menu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *result = bar->addMenu(caption);
    result->setObjectName(QLatin1String(name));
    result->menuAction()->setObjectName(QLatin1String(name));
    return result;
}

// The menu owns the new action. An empty `shortcut` leaves it without a key, and the "&" in a
// caption marks the letter that picks the item.
QAction *item(QMenu *menu, const char *name, const QString &caption,
              const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

// A menu item whose first shortcut is the one shown; the others work alike.
QAction *itemWithShortcuts(QMenu *menu, const char *name, const QString &caption,
                           const QList<QKeySequence> &shortcuts)
{
    QAction *action = item(menu, name, caption);
    action->setShortcuts(shortcuts);
    return action;
}

// Separators are named after their menu and their place in it: "menuEditSeparator2".
void separator(QMenu *menu)
{
    // Counted before the new separator is added: with two already in the menu, the next one gets
    // number 3. Putting a separator in front of others therefore shifts their numbers, and code
    // that looks them up by name must follow.
    int count = 1;
    for (const QAction *each : menu->actions())
        count += each->isSeparator() ? 1 : 0;
    menu->addSeparator()->setObjectName(menu->objectName() + QStringLiteral("Separator") +
                                        QString::number(count));
}

QFrame *horizontalLine(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

MainWindowUi::MainWindowUi(QMainWindow &window)
{
    window.setObjectName(QStringLiteral("MainForm"));
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.setWindowIcon(QIcon(QStringLiteral(":/quorvel/quorvel.png")));
    // Set before the children are made: they inherit the font, and the check box below takes its
    // size only once.
    window.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    window.resize(460, 329);

    auto *central = new QWidget(&window);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *layout = new QVBoxLayout(central);
    // Without margins and spacing the lines and the editor reach the window's edges and leave no
    // gaps between the rows.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(horizontalLine(central, "lineAboveToolbar"));
    panButton = new QWidget(central);
    panButton->setObjectName(QStringLiteral("panButton"));
    panButton->setFixedHeight(kPanelHeight);
    layout->addWidget(panButton);
    layout->addWidget(horizontalLine(central, "lineBelowToolbar"));

    // Buttons 25 pixels wide at 7 and 32 touch each other. The second ends at 57, which leaves a
    // gap of 8 before the next group at 65, and that group ends at 165.
    btnFileOpen = toolButton(panButton, "btnFileOpen", 7);
    btnFileSave = toolButton(panButton, "btnFileSave", 32);
    btnOptions = toolButton(panButton, "btnOptions", 65);
    btnBrowse = toolButton(panButton, "btnBrowse", 90);
    btnUndo = toolButton(panButton, "btnUndo", 115);
    btnGo = toolButton(panButton, "btnGo", 140);

    // The box has no text; its caption is the separate label to its right, so a click on the
    // caption reaches the box only through a handler of that label.
    chkAuto = new QCheckBox(panButton);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    // The size must be settled before the next line reads the height to centre the box.
    chkAuto->adjustSize();
    chkAuto->move(174, (kPanelHeight - chkAuto->height()) / 2);
    chkAuto->setFocusPolicy(Qt::NoFocus);

    labAutoStart = new platform::ClickLabel(QStringLiteral("АвтоСтарт"), panButton);
    labAutoStart->setObjectName(QStringLiteral("labAutoStart"));
    // The label covers 190 to 270 and so ends 3 pixels before the button at 273. A longer caption
    // needs both numbers changed.
    labAutoStart->setGeometry(190, (kPanelHeight - 17) / 2, 80, 17);

    btnAbout = toolButton(panButton, "btnAbout", 273);

    Memo = new CodeEditor(central);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Turns off the editor's built-in context menu. A right click now only emits
    // customContextMenuRequested, and a handler of that signal has to open PopupMenu.
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The stretch factor of 1 gives the editor the height left over; the rows above and below keep
    // their own.
    layout->addWidget(Memo, 1);
    // Both bars take the editor by reference, so it has to exist before them.
    findBar = new FindBar(*Memo, central);
    layout->addWidget(findBar);
    goToLineBar = new GoToLineBar(*Memo, central);
    layout->addWidget(goToLineBar);
    window.setCentralWidget(central);
    // The window is not shown yet; Qt remembers the choice and gives the editor the focus once the
    // window becomes active.
    Memo->setFocus();

    MainMenu = window.menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    menuFile = menu(MainMenu, "menuFile", QStringLiteral("&Файл"));
    menuFileOpen = itemWithShortcuts(
        menuFile, "menuFileOpen", QStringLiteral("&Открыть..."),
        {QKeySequence(Qt::Key_F3), QKeySequence(Qt::ControlModifier | Qt::Key_O)});
    menuFileSave = itemWithShortcuts(
        menuFile, "menuFileSave", QStringLiteral("&Сохранить"),
        {QKeySequence(Qt::Key_F2), QKeySequence(Qt::ControlModifier | Qt::Key_S)});
    menuFileSaveAs = item(menuFile, "menuFileSaveAs", QStringLiteral("Сохранить &как..."));
    separator(menuFile);
    // Submenus are added directly because menu() takes only a menu bar. They follow its rule of
    // naming both the menu and its action.
    menuEncoding = menuFile->addMenu(QStringLiteral("&Перечитать в кодировке"));
    menuEncoding->setObjectName(QStringLiteral("menuEncoding"));
    menuEncoding->menuAction()->setObjectName(QStringLiteral("menuEncoding"));
    menuReadCp1251 = item(menuEncoding, "menuReadCp1251", QStringLiteral("&Windows-1251"));
    menuReadUtf8 = item(menuEncoding, "menuReadUtf8", QStringLiteral("&UTF-8"));
    // An action group is exclusive by default: checking one encoding unchecks the other, so one
    // mark at most is shown.
    auto *encodings = new QActionGroup(menuEncoding);
    for (QAction *encoding : {menuReadCp1251, menuReadUtf8}) {
        encoding->setCheckable(true);
        encodings->addAction(encoding);
    }
    // Must agree with the first text of labEncoding below, since both show the encoding of the
    // same document.
    menuReadCp1251->setChecked(true);
    menuRecent = menuFile->addMenu(QStringLiteral("&Недавние"));
    menuRecent->setObjectName(QStringLiteral("menuRecent"));
    menuRecent->menuAction()->setObjectName(QStringLiteral("menuRecent"));
    separator(menuFile);
    menuExit =
        item(menuFile, "menuExit", QStringLiteral("В&ыход"), Qt::ControlModifier | Qt::Key_Q);

    menuEdit = menu(MainMenu, "menuEdit", QStringLiteral("&Правка"));
    menuEditUndo = item(menuEdit, "menuEditUndo", QStringLiteral("&Отменить"),
                        Qt::ControlModifier | Qt::Key_Z);
    menuEditRedo =
        itemWithShortcuts(menuEdit, "menuEditRedo", QStringLiteral("&Повторить"),
                          {QKeySequence(Qt::ControlModifier | Qt::Key_Y),
                           QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z)});
    separator(menuEdit);
    menuEditCut =
        item(menuEdit, "menuEditCut", QStringLiteral("&Вырезать"), Qt::ControlModifier | Qt::Key_X);
    menuEditCopy = item(menuEdit, "menuEditCopy", QStringLiteral("&Копировать"),
                        Qt::ControlModifier | Qt::Key_C);
    menuEditPaste = item(menuEdit, "menuEditPaste", QStringLiteral("Вставить"),
                         Qt::ControlModifier | Qt::Key_V);
    menuEditClear = item(menuEdit, "menuEditClear", QStringLiteral("&Удалить"),
                         Qt::ControlModifier | Qt::Key_Delete);
    separator(menuEdit);
    menuEditSelectAll = item(menuEdit, "menuEditSelectAll", QStringLiteral("Выделить &все"),
                             Qt::ControlModifier | Qt::Key_A);
    separator(menuEdit);
    menuEditFind = item(menuEdit, "menuEditFind", QStringLiteral("&Найти..."),
                        Qt::ControlModifier | Qt::Key_F);
    menuEditFindNext = item(menuEdit, "menuEditFindNext", QStringLiteral("Найти &далее"),
                            Qt::ControlModifier | Qt::Key_G);
    menuEditFindPrevious = item(menuEdit, "menuEditFindPrevious", QStringLiteral("Найти &ранее"),
                                Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_G);
    menuEditReplace = item(menuEdit, "menuEditReplace", QStringLiteral("&Заменить..."),
                           Qt::ControlModifier | Qt::Key_H);
    menuEditGoToLine = item(menuEdit, "menuEditGoToLine", QStringLiteral("Перейти к с&троке..."),
                            Qt::ControlModifier | Qt::Key_L);
    separator(menuEdit);
    menuEditSelectFont = item(menuEdit, "menuEditSelectFont", QStringLiteral("Выбрать &шрифт..."));

    menuOptimization = menu(MainMenu, "menuOptimization", QStringLiteral("&Оптимизация"));
    // A different command from menuEditUndo, with its own action and key, though both captions
    // read the same.
    menuUndo = item(menuOptimization, "menuUndo", QStringLiteral("&Отменить"),
                    Qt::ControlModifier | Qt::Key_F9);
    menuGo = item(menuOptimization, "menuGo", QStringLiteral("&Начать"), Qt::Key_F9);
    separator(menuOptimization);
    menuView = item(menuOptimization, "menuView", QStringLiteral("&Просмотр"), Qt::Key_F8);
    menuOptions = item(menuOptimization, "menuOptions", QStringLiteral("Н&астройка..."));
    separator(menuOptimization);
    menuChanges = item(menuOptimization, "menuChanges", QStringLiteral("&Изменения..."));
    // A window just built has no run and no batch to show, so this item and the next start
    // disabled, and nothing in this constructor enables them.
    menuChanges->setEnabled(false);
    menuBatchTotals = item(menuOptimization, "menuBatchTotals", QStringLiteral("Итоги &пакета..."));
    menuBatchTotals->setEnabled(false);

    menuQ = menu(MainMenu, "menuQ", QStringLiteral("&?"));
    menuHelp = item(menuQ, "menuHelp", QStringLiteral("&Справка"), Qt::Key_F1);
    separator(menuQ);
    menuAbout = item(menuQ, "menuAbout", QStringLiteral("&О программе"));

    // These are actions of their own, not those of the edit menu, so their enabled flags have to
    // be kept up separately. They carry no shortcuts: in Qt a key shared by two active actions is
    // ambiguous and triggers neither.
    PopupMenu = new QMenu(Memo);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    popUpUndo = item(PopupMenu, "popUpUndo", QStringLiteral("&Отмена"));
    separator(PopupMenu);
    popUpCut = item(PopupMenu, "popUpCut", QStringLiteral("&Вырезать"));
    popUpCopy = item(PopupMenu, "popUpCopy", QStringLiteral("&Копировать"));
    popUpPaste = item(PopupMenu, "popUpPaste", QStringLiteral("Вст&авить"));
    popUpClear = item(PopupMenu, "popUpClear", QStringLiteral("&Удалить"));
    separator(PopupMenu);
    popUpSelectAll = item(PopupMenu, "popUpSelectAll", QStringLiteral("Выделить в&се"));

    StatusBar = window.statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusText = new QLabel(StatusBar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    // A long path must not widen the window.
    StatusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A temporary message from showMessage() would cover this label, but not the permanent widgets
    // added below.
    StatusBar->addWidget(StatusText, 1);
    labEncoding = new QLabel(QStringLiteral("Windows-1251"), StatusBar);
    labEncoding->setObjectName(QStringLiteral("labEncoding"));
    labColours = new QLabel(QStringLiteral("Без подсветки: страница больше 4 МБ"), StatusBar);
    labColours->setObjectName(QStringLiteral("labColours"));
    // Added before the encoding label and so placed to its left. While hidden it takes no room.
    StatusBar->addPermanentWidget(labColours);
    // Hidden explicitly, so it does not appear together with the window when that is first shown.
    labColours->hide();
    StatusBar->addPermanentWidget(labEncoding);

    useAction(btnFileOpen, menuFileOpen, QStringLiteral("Открыть файл"), "fileopen");
    useAction(btnFileSave, menuFileSave, QStringLiteral("Сохранить файл"), "filesave");
    useAction(btnOptions, menuOptions, QStringLiteral("Настройка"), "options");
    useAction(btnBrowse, menuView, QStringLiteral("Просмотр"), "browse");
    // This button belongs to the undo of the optimization menu, not to the text undo of the edit
    // menu.
    useAction(btnUndo, menuUndo, QStringLiteral("Отмена"), "undo");
    useAction(btnGo, menuGo, QStringLiteral("Оптимизация"), "go");
    useAction(btnAbout, menuAbout, QStringLiteral("О программе"), "about");
}

} // namespace app
