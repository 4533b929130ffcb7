/*
 * Builds a fixed-size settings dialog from tables of places and keeps its controls in step with
 * the settings store. A toggled check box is written at once, while edits of the replacement table
 * wait for its save button or OK. The controls' slots do their work inside handle(), so that an
 * error is reported once, by the outermost slot. The constructor's order matters: controls first,
 * then connections, then the stored values, because restoring a switch counts on its slot being
 * connected. Later changes of the settings file arrive through followSettingsFile(), which
 * measures them against m_stored, the state last read.
 */
#include "optionsdialog.h"

#include "files/readablefile.h"
#include "framedgroupbox.h"
#include "lefttextcheckbox.h"
#include "platform/guarded.h"
#include "platform/userprompts.h"
#include "replacegridview.h"
#include "replacementtablemodel.h"
#include "settings/replacementtable.h"
#include "settings/settingskeys.h"
#include "settings/settingssource.h"
#include "settings/settingsstore.h"
#include "settings/storedoptions.h"
#include "settingsfilewatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <utility>

namespace optionsdialog {

using engine::Switch;

namespace {

// The values index the array of boxes in buildLayout(), so they run from 0 without gaps, with one
// kGroups entry for each.
enum class Group { Remove, Replace, Misc, Table };

struct GroupPlace
{
    Group group;
    const char *name;
    const char16_t *title;
    QRect place;
};

// Places are relative to the client area.
const GroupPlace kGroups[] = {
    {Group::Remove, "grpBox1", u"Удалять", {3, 0, 200, 217}},
    {Group::Replace, "grpBox2", u"Заменять", {208, 0, 169, 115}},
    {Group::Misc, "grpBox3", u"Разное", {3, 216, 200, 65}},
    {Group::Table, "grpBox4", u"Таблица замен/удалений", {208, 120, 169, 121}},
};

// Every switch below engine::kSwitchCount needs an entry in kSwitchPlaces: buildLayout() fills
// m_switches from that table, and options() and connectHandlers() use each pointer without a
// check.
struct SwitchPlace
{
    Switch which;
    Group group;
    const char16_t *text; // "&&" shows one "&"
    QRect place;          // relative to the group box
    // Selects LeftTextCheckBox and makes fitToText() grow the box leftwards.
    bool textLeft = false;
};

// In the order of the dialog's controls, which is also the keyboard order.
const SwitchPlace kSwitchPlaces[] = {
    {Switch::LIe, Group::Remove, u"</li>", {24, 15, 41, 17}, true},
    {Switch::P, Group::Remove, u"<p ...>", {72, 15, 57, 17}},
    {Switch::NBSP, Group::Remove, u"&&nbsp;", {8, 40, 57, 17}, true},
    {Switch::Pe, Group::Remove, u"</p>", {72, 40, 49, 17}},
    {Switch::FONT, Group::Remove, u"<font ...></font>", {52, 65, 97, 17}},
    {Switch::FACE, Group::Remove, u"face=\"...\"", {52, 90, 73, 17}},
    {Switch::Quot, Group::Remove, u"кавычки в параметрах", {52, 115, 146, 17}},
    {Switch::Comment, Group::Remove, u"комментарии <! ...>", {52, 140, 137, 17}},
    {Switch::ES, Group::Remove, u"пустые строки", {52, 165, 101, 17}},
    {Switch::BS, Group::Remove, u"ведущие пробелы", {52, 190, 121, 17}},
    {Switch::StoB, Group::Replace, u"<strong> на <b>", {8, 15, 104, 17}},
    {Switch::EMtoI, Group::Replace, u"<em> на <i>", {8, 40, 97, 17}},
    {Switch::BQtoUL, Group::Replace, u"<blockquote> на <ul>", {8, 65, 145, 17}},
    {Switch::Ja, Group::Replace, u"я на \\я в скриптах", {8, 90, 153, 17}},
    {Switch::Scroll, Group::Misc, u"прокручивать документ", {11, 16, 174, 17}},
};

struct TableButtonPlace
{
    const char *name;
    const char *icon;
    const char16_t *toolTip;
    QRect place; // relative to grpBox4
};

// The order is fixed: buildLayout() hands the buttons to m_btnAdd, m_btnSaveTable, m_btnDelete and
// m_btnOnOff by index.
const TableButtonPlace kTableButtons[] = {
    {"btnAdd", ":/optionsdialog/add.png", u"Добавить строку", {24, 90, 23, 23}},
    {"btnSaveTable", ":/optionsdialog/save.png", u"Сохранить таблицу", {56, 90, 23, 23}},
    {"btnDelete", ":/optionsdialog/delete.png", u"Удалить строку", {88, 90, 23, 23}},
    {"btnOnOff", ":/optionsdialog/onoff.png", u"Вкл/выкл опцию", {120, 90, 23, 23}},
};

// Relative to grpBox4; kNoShowPlace is relative to grpBox3, and kOkPlace to the client area.
const QRect kGridPlace{5, 14, 159, 67};
const QRect kNoShowPlace{30, 30, 155, 33};
const QRect kOkPlace{284, 252, 89, 25};
// The protections' check box needs a whole row of its own, which the client area gains at
// its foot: every other control keeps its place.
const QRect kProtectPlace{4, 285, 373, 17};
// The height leaves 4 pixels below the protections' check box, which ends at 285 + 17 = 302.
const QSize kClientSize{381, 306};

const char16_t kProtectText[] = u"Защита: <pre>, <textarea>, условные комментарии, SSI, DOCTYPE";
const char16_t kProtectToolTip[] =
    u"Правила оставляют как есть:\n"
    u"• содержимое <pre> и <textarea> байт в байт, на всех его строках: пробелы, пустые "
    u"строки, пробелы в концах строк;\n"
    u"• <!DOCTYPE ...>;\n"
    u"• условные комментарии <!--[if ...]> и <![endif]-->;\n"
    u"• серверные вставки SSI <!--#...-->;\n"
    u"• теги, лишь начинающиеся с p (<pre>, <param>, <picture>...): удаляется только <p>;\n"
    u"• face= вне тега: удаляется только атрибут тега;\n"
    u"• кавычки значения, в котором есть пробел, >, ', \", = или `;\n"
    u"• пробелы в строках в кавычках в скриптах.";

QString text(const char16_t *utf16)
{
    return QString::fromUtf16(utf16);
}

/// Widens a check box whose text would be cut off in its place, as far as its group box
/// allows: a box with its text on the left keeps its right edge (the box) and grows leftwards.
void fitToText(QCheckBox *box, bool textLeft)
{
    constexpr int kFrameMargin = 3;
    QRect place = box->geometry();
    const int needed = box->sizeHint().width();
    if (needed <= place.width())
        return;
    // QRect::right() is left + width - 1, hence the + 1. A box at x = 24, 41 wide, has right() =
    // 64: if 50 pixels are needed, its left edge moves to 15; if 70 are needed, it stops at the
    // margin of 3, which gives 62.
    if (textLeft)
        place.setLeft(qMax(kFrameMargin, place.right() + 1 - needed));
    else
        place.setWidth(qMin(needed, box->parentWidget()->width() - kFrameMargin - place.x()));
    box->setGeometry(place);
}

// The numeric value of a switch is its place in m_switches and in Options::switches alike, which
// lets the loops here walk both with one index.
std::size_t indexOf(Switch s)
{
    return static_cast<std::size_t>(s);
}

} // namespace

OptionsDialog::OptionsDialog(settings::SettingsStore &store, platform::UserPrompts &prompts,
                             QWidget *parent)
    : QDialog(parent), m_store(store), m_prompts(prompts)
{
    buildLayout();
    connectHandlers();
    readSettings();
    // Made after the first read, so that followSettingsFile() has the m_stored of a successful
    // read to compare with.
    auto *watcher = new SettingsFileWatcher(m_store.path(), this);
    connect(watcher, &SettingsFileWatcher::mayHaveChanged, this,
            &OptionsDialog::followSettingsFile);
}

OptionsDialog::~OptionsDialog() = default;

bool OptionsDialog::isOn(Switch s) const
{
    return m_switches[indexOf(s)]->isChecked();
}

// Takes the state of the controls, not of the store: table rows that were edited but not saved yet
// are included.
engine::Options OptionsDialog::options() const
{
    engine::Options options;
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i)
        options.switches[i] = m_switches[i]->isChecked();
    options.rows = m_table->rows();
    options.protect = m_protect->isChecked();
    return options;
}

QCheckBox *OptionsDialog::protectBox() const
{
    return m_protect;
}

QCheckBox *OptionsDialog::switchBox(Switch s) const
{
    return m_switches[indexOf(s)];
}

QTableView *OptionsDialog::replaceGrid() const
{
    return m_grid;
}

// Centres the dialog on its screen each time it is shown, within the area that task bars and the
// like leave free.
void OptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QScreen *shownOn = screen();
    if (shownOn == nullptr)
        return;
    // The outer frame is centred rather than the client area, since move() places a window by the
    // corner of its frame.
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->availableGeometry().center());
    move(frame.topLeft());
}

// Creates the controls at their fixed places. The raw pointers kept in members are owned by their
// Qt parents and live as long as the dialog. Siblings are created in table order because Qt's
// default tab order follows creation.
void OptionsDialog::buildLayout()
{
    setWindowTitle(QStringLiteral("Настройка Quorvel"));
    // With CustomizeWindowHint the window gets only the decorations named here: a title, the
    // system menu and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    // The places were made for this family's narrow letters. Where it is missing, its stand-in
    // is narrowed to about the same widths; fitToText widens what still does not fit.
    QFont dialogFont(QStringLiteral("MS Sans Serif"), 8);
    if (!QFontInfo(dialogFont).exactMatch())
        dialogFont.setStretch(QFont::SemiCondensed);
    // Must be set before the check boxes are measured: fitToText() goes by their size hints, which
    // depend on the font.
    setFont(dialogFont);

    // Filled by Group value, not by position in kGroups, so reordering that table does not put
    // switches into the wrong box.
    std::array<FramedGroupBox *, std::size(kGroups)> groups{};
    for (const GroupPlace &g : kGroups) {
        auto *box = new FramedGroupBox(text(g.title), this);
        box->setObjectName(QLatin1String(g.name));
        box->setGeometry(g.place);
        groups[static_cast<std::size_t>(g.group)] = box;
    }
    const auto groupOf = [&groups](Group g) { return groups[static_cast<std::size_t>(g)]; };

    for (const SwitchPlace &s : kSwitchPlaces) {
        QWidget *group = groupOf(s.group);
        QCheckBox *box = s.textLeft ? new LeftTextCheckBox(text(s.text), group)
                                    : new QCheckBox(text(s.text), group);
        // The object name is also the key under which writeSwitch() stores the switch.
        box->setObjectName(QLatin1String(settings::switchKey(s.which)));
        box->setGeometry(s.place);
        // Has to follow setGeometry(), as it starts from the place the box already has.
        fitToText(box, s.textLeft);
        m_switches[indexOf(s.which)] = box;
        // A QCheckBox does not wrap its text, so the longer remark below this switch is a label of
        // its own.
        if (s.which == Switch::Scroll) {
            auto *label =
                new QLabel(QStringLiteral("в процессе оптимизации (замедляет процесс)"), group);
            label->setObjectName(QStringLiteral("labNoShow"));
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setGeometry(kNoShowPlace);
        }
    }

    FramedGroupBox *tableGroup = groupOf(Group::Table);
    m_table = new ReplacementTableModel(this);
    m_grid = new ReplaceGridView(tableGroup);
    m_grid->setObjectName(QStringLiteral("ReplaceGrid"));
    m_grid->setModel(m_table);
    m_grid->setGeometry(kGridPlace);
    // An index belongs to a model, so this works only once setModel() has been called.
    m_grid->setCurrentIndex(m_table->index(0, 0));

    std::array<QToolButton *, std::size(kTableButtons)> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const TableButtonPlace &b = kTableButtons[i];
        auto *button = new QToolButton(tableGroup);
        button->setObjectName(QLatin1String(b.name));
        button->setIcon(QIcon(QLatin1String(b.icon)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(text(b.toolTip));
        // A click on a button leaves the focus where it was, so deleteRow() can still tell whether
        // the grid held it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(b.place);
        buttons[i] = button;
    }
    m_btnAdd = buttons[0];
    m_btnSaveTable = buttons[1];
    m_btnDelete = buttons[2];
    m_btnOnOff = buttons[3];

    m_protect = new QCheckBox(text(kProtectText), this);
    m_protect->setObjectName(QStringLiteral("chkProtect"));
    m_protect->setToolTip(text(kProtectToolTip));
    m_protect->setGeometry(kProtectPlace);
    fitToText(m_protect, false);

    m_btnOKsetting = new QPushButton(QIcon(QStringLiteral(":/optionsdialog/ok.png")),
                                     QStringLiteral("OK"), this);
    m_btnOKsetting->setObjectName(QStringLiteral("btnOKsetting"));
    m_btnOKsetting->setGeometry(kOkPlace);
    m_btnOKsetting->setDefault(true);
}

void OptionsDialog::connectHandlers()
{
    // toggled fires at every change of the state, by a click or by the program.
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        const auto s = static_cast<Switch>(i);
        // The switch is captured by value, because the signal fires long after the loop has ended.
        connect(m_switches[i], &QCheckBox::toggled, this, [this, s] { switchToggled(s); });
    }
    connect(m_protect, &QCheckBox::toggled, this, &OptionsDialog::protectToggled);

    connect(m_btnAdd, &QToolButton::clicked, this, &OptionsDialog::addRow);
    connect(m_btnSaveTable, &QToolButton::clicked, this, &OptionsDialog::storeTableNow);
    connect(m_btnDelete, &QToolButton::clicked, this, &OptionsDialog::deleteRow);
    connect(m_btnOnOff, &QToolButton::clicked, this, &OptionsDialog::toggleRowMark);
    connect(m_grid, &ReplaceGridView::cellChosen, this, &OptionsDialog::enableTableSave);

    // One change of the table is enough to let storeAndClose() save it, even when loading failed
    // before. Nothing here clears the flag again.
    const auto tableChanged = [this] { m_mayStoreTable = true; };
    connect(m_table, &QAbstractItemModel::dataChanged, this, tableChanged);
    connect(m_table, &QAbstractItemModel::rowsInserted, this, tableChanged);
    connect(m_table, &QAbstractItemModel::rowsRemoved, this, tableChanged);
    connect(m_btnOKsetting, &QPushButton::clicked, this, &OptionsDialog::storeAndClose);
}

// Runs the work of a slot. The outermost call goes through runGuarded(); a call made while another
// one runs was reached through a Qt signal, and exceptions must not pass through Qt's signal
// delivery, so its error is parked in m_pendingError for the outer code to pick up.
template <typename Body> void OptionsDialog::handle(Body &&body)
{
    if (m_handlerDepth > 0) {
        try {
            body();
        } catch (...) {
            // There is room for one error: a later one replaces an earlier one that has not been
            // passed on.
            m_pendingError = std::current_exception();
        }
        return;
    }
    ++m_handlerDepth;
    platform::runGuarded(m_prompts, [&] {
        try {
            body();
            // An error of a nested handler that no setSwitchFromHandler passed on.
            if (m_pendingError)
                std::rethrow_exception(std::exchange(m_pendingError, nullptr));
        } catch (const std::exception &) {
            throw;
        } catch (...) {
            // Anything else is replaced by a runtime_error, so that only exceptions derived from
            // std::exception reach runGuarded().
            throw std::runtime_error("Unknown error");
        }
    });
    // Reached only when runGuarded() returns normally. If an exception left it, the depth would
    // stay above 0, and later slots would park their errors instead of reporting them.
    --m_handlerDepth;
}

// Sets a switch and turns an error parked by its slot back into an exception, so the calling
// handler stops there. Call it only inside handle(): at depth 0 the switch's slot would be the
// outermost one and report the error itself, and the caller would carry on as if nothing had
// failed.
void OptionsDialog::setSwitchFromHandler(Switch s, bool on)
{
    m_switches[indexOf(s)]->setChecked(on); // runs the switch's own handler now, if it changes
    if (m_pendingError)
        std::rethrow_exception(std::exchange(m_pendingError, nullptr));
}

void OptionsDialog::writeSwitch(Switch s)
{
    m_store.writeFlag(settings::switchKey(s), isOn(s));
}

// Leaves the current cell and the save button to the caller.
void OptionsDialog::loadTable(const std::vector<engine::ReplacementRow> &rows)
{
    m_table->setHeaderTexts(
        {QStringLiteral("x"), QStringLiteral("Заменять:"), QStringLiteral("На:")});
    m_table->setRows(rows);
}

void OptionsDialog::saveTable()
{
    settings::saveReplacementTable(m_store, m_table->rows());
    // Comes after the save: if that throws, the button keeps its state and the user can try again.
    m_btnSaveTable->setEnabled(false);
}

// An error at any step skips the rest. The table is then not loaded and m_mayStoreTable is not set
// here, which keeps OK from storing an empty table over the one in the store.
void OptionsDialog::readSettings()
{
    handle([this] {
        // A switch restored as on writes its value back through its handler, its companion's
        // too.
        const engine::Options stored = settings::loadStoredOptions(m_store);
        // Kept before the switches are set, so it holds what was read even if a companion is
        // turned on below.
        m_stored = stored;
        // A new check box is off, so a switch stored as off emits no signal and writes nothing,
        // unless another switch has turned it on before its turn.
        for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
            const auto s = static_cast<Switch>(i);
            setSwitchFromHandler(s, stored.isOn(s));
        }
        loadTable(stored.rows);
        m_mayStoreTable = true;
        m_btnSaveTable->setEnabled(false);
        // Restored without a write back: it turns nothing else on.
        const QSignalBlocker quiet(m_protect);
        m_protect->setChecked(stored.protect);
    });
}

// Brings a change of the settings file into the open dialog. Only values that differ from m_stored
// reach the controls, so unsaved edits survive unrelated changes: if the table was edited here and
// the file then changes only the protect flag, stored.rows still equals m_stored.rows and the grid
// is left alone.
void OptionsDialog::followSettingsFile()
{
    int fault = 0;
    const std::optional<std::string> content = files::readWholeFile(m_store.path(), &fault);
    // A missing file is no fault and goes on as a snapshot without content. Any other read error,
    // or content that holdsSettings() rejects, leaves the controls as they are.
    const bool unusable = content ? !settings::holdsSettings(*content) : fault != ENOENT;
    if (unusable) {
        // The exchange yields the former value, so the note is emitted at the first unusable read
        // and not repeated until a usable one has cleared the flag.
        if (!std::exchange(m_fileUnusable, true)) {
            emit settingsNote(QStringLiteral(" Файл настроек ") +
                              QFile::decodeName(QByteArray::fromStdString(m_store.path())) +
                              QStringLiteral(" не читается: оставлены прежние настройки... "));
        }
        return;
    }
    m_fileUnusable = false;
    // Uses the content checked above instead of reading the file again, as it may have changed in
    // between.
    const engine::Options stored = settings::loadStoredOptions(settings::SettingsSnapshot(content));
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        const auto s = static_cast<Switch>(i);
        if (stored.isOn(s) == m_stored.isOn(s))
            continue;
        // Taken from the file: not written back.
        const QSignalBlocker blocker(m_switches[i]);
        // With its signals blocked the switch does not turn on its companion either; the companion
        // follows its own value in the file.
        m_switches[i]->setChecked(stored.isOn(s));
    }
    if (stored.protect != m_stored.protect) {
        const QSignalBlocker blocker(m_protect);
        m_protect->setChecked(stored.protect);
    }
    // Rows equal to m_stored mean that the file's table did not change. Rows equal to the grid's,
    // as after a save from this dialog, need no reload, which would only move the current cell to
    // the top. Otherwise the file's table replaces the grid's, unsaved edits included.
    if (stored.rows != m_stored.rows && stored.rows != m_table->rows()) {
        loadTable(stored.rows);
        m_grid->setCurrentIndex(m_table->index(0, 0));
        m_btnSaveTable->setEnabled(false);
    }
    // Updated even where a control was left alone, so that the next call sees only changes made
    // after this read.
    m_stored = stored;
}

void OptionsDialog::protectToggled()
{
    handle([this] { m_store.writeFlag(settings::kProtectKey, m_protect->isChecked()); });
}

void OptionsDialog::switchToggled(Switch s)
{
    handle([this, s] {
        writeSwitch(s);
        const std::optional<Switch> companion = settings::companionOf(s);
        // Turning a switch off leaves its companion as it is.
        if (!companion || !isOn(s))
            return;
        // Two switches that are each other's companion do not loop: setting the first one again
        // finds it already on and emits nothing.
        setSwitchFromHandler(*companion, true);
        // Needed for a companion that was on already: setChecked() then emits no signal, so the
        // companion's own slot has not written it.
        m_store.writeFlag(settings::switchKey(*companion), true);
    });
}

void OptionsDialog::addRow()
{
    handle([this] {
        m_table->appendEmptyRow();
        m_btnSaveTable->setEnabled(true);
    });
}

void OptionsDialog::storeTableNow()
{
    handle([this] { saveTable(); });
}

void OptionsDialog::deleteRow()
{
    handle([this] {
        const int row = m_grid->currentRow();
        // Without a current cell the column is -1, and the first column is used instead.
        const int column = qMax(m_grid->currentIndex().column(), 0);
        const auto holdsFocus = [this] {
            const QWidget *focused = QApplication::focusWidget();
            // An open cell editor is a widget inside the grid and holds the focus in its place.
            return focused == m_grid || m_grid->isAncestorOf(focused);
        };
        // Asked before the removal, which can take the focused editor away.
        const bool hadFocus = holdsFocus();
        // When no row was removed, the save button and the current cell stay untouched.
        if (!m_table->removeRowMovingUp(row))
            return;
        m_btnSaveTable->setEnabled(true);
        // The focused cell keeps its place, which now shows the following row; a deleted last
        // row moves it up to the new last row. An editor open on the removed last row went
        // with it and handed the focus on to the next control: the grid takes it back.
        const int current = qMin(row, m_table->rowCount() - 1);
        // With 4 rows left, deleting row 2 gives min(2, 3) = 2, and deleting row 4, the former
        // last one, gives 3.
        m_grid->setCurrentIndex(m_table->index(current, column));
        if (hadFocus && !holdsFocus())
            m_grid->setFocus(Qt::OtherFocusReason);
    });
}

void OptionsDialog::toggleRowMark()
{
    handle([this] {
        const int row = m_grid->currentRow();
        // Whatever text stands in column 0 counts as a mark: it is cleared, and only an empty cell
        // receives "x".
        const bool unmarked = m_table->cellText(row, 0).isEmpty();
        m_table->setCellText(row, 0, unmarked ? QStringLiteral("x") : QString());
        m_btnSaveTable->setEnabled(true);
    });
}

// The grid's signal alone enables the button; whether the table differs from the stored one is not
// checked.
void OptionsDialog::enableTableSave()
{
    handle([this] { m_btnSaveTable->setEnabled(true); });
}

void OptionsDialog::storeAndClose()
{
    // The result is OK from the start: the dialog closes once the handler is done, whether the
    // save succeeds or its error is shown. The table is stored in either state of the
    // Save-table button, but not the empty stand-in of a table that creation failed to load.
    setResult(QDialog::Accepted);
    if (m_mayStoreTable)
        handle([this] { saveTable(); });
    // Stands outside handle(), so the save is over and its error reported before the receivers of
    // finished() and accepted() run.
    done(QDialog::Accepted);
}

} // namespace optionsdialog
