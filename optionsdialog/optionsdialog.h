#pragma once

#include "engine/options.h"

#include <QDialog>

#include <array>
#include <cstddef>
#include <exception>
#include <vector>

class QCheckBox;
class QPushButton;
class QShowEvent;
class QTableView;
class QToolButton;

namespace platform {
class UserPrompts;
}

namespace settings {
class SettingsStore;
}

namespace optionsdialog {

class ReplaceGridView;
class ReplacementTableModel;

/// The options dialog: the fifteen rule switches, the protections and the replacement table.
/// Each run starts
/// with options() as they are at that moment, shown or hidden, saved or not. Each switch, and
/// the protections' box, stores its key at every change of its state; the table is stored by the
/// Save-table button and by OK. Created hidden once at start-up, shown modally by the Options
/// command, hidden by OK or the close box or Escape. Errors of settings writes are reported through
/// `prompts`' error box and end the handler at the failing step.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    /// Builds the dialog hidden and runs readSettings: restores the switches from `store` and
    /// loads the table. Both references must outlive the dialog.
    OptionsDialog(settings::SettingsStore &store, platform::UserPrompts &prompts,
                  QWidget *parent = nullptr);
    ~OptionsDialog() override;

    /// The options as they stand: the check states of the switches and of the protections, and
    /// the grid's data rows (at least one) as typed, as Windows-1251 bytes.
    engine::Options options() const;
    /// The check state of the switch's check box.
    bool isOn(engine::Switch s) const;

    /// The check box of a switch (named after its settings key).
    QCheckBox *switchBox(engine::Switch s) const;
    /// The protections' check box `chkProtect`, stored under settings::kProtectKey.
    QCheckBox *protectBox() const;
    /// The grid `ReplaceGrid`.
    QTableView *replaceGrid() const;

    /// Takes in what another program (another window, an editor) changed in the settings file:
    /// each switch whose stored value changed since the dialog last read it gets that value, and
    /// a stored table that changed replaces the grid; nothing is written back. Runs by itself
    /// when the file changes on disk; call it before reading options() for a run, so that a
    /// change not yet reported counts too. A file that cannot be read, or that holds no settings
    /// (not empty, yet no "[Quorvel]" section, or a NUL byte), leaves everything as it is and is
    /// reported once through settingsNote().
    void followSettingsFile();

signals:
    /// A note for the status line about the settings file.
    void settingsNote(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();

    void readSettings();

private slots:
    void switchToggled(engine::Switch s);
    void protectToggled();
    void addRow();
    void storeTableNow();
    void deleteRow();
    void toggleRowMark();
    void enableTableSave();
    void storeAndClose();

private:
    template <typename Body> void handle(Body &&body);
    void writeSwitch(engine::Switch s);
    void setSwitchFromHandler(engine::Switch s, bool on);
    void loadTable(const std::vector<engine::ReplacementRow> &rows);
    void saveTable();

    settings::SettingsStore &m_store;
    platform::UserPrompts &m_prompts;

    // The options as the settings file held them when last read, and whether it was unusable
    // at the last look.
    engine::Options m_stored;
    bool m_fileUnusable = false;

    std::array<QCheckBox *, engine::kSwitchCount> m_switches{};
    QCheckBox *m_protect = nullptr;
    ReplacementTableModel *m_table = nullptr;
    ReplaceGridView *m_grid = nullptr;
    QToolButton *m_btnAdd = nullptr;
    QToolButton *m_btnSaveTable = nullptr;
    QToolButton *m_btnDelete = nullptr;
    QToolButton *m_btnOnOff = nullptr;
    QPushButton *m_btnOKsetting = nullptr;

    // False while creation, cut short by an error, left the stored table unloaded and the user
    // has not changed the grid since: OK must not then replace the stored table by the empty
    // one on show.
    bool m_mayStoreTable = false;

    // A handler started by a change that another handler made belongs to that handler: its
    // error is kept here and rethrown there, since exceptions must not cross Qt's signals.
    int m_handlerDepth = 0;
    std::exception_ptr m_pendingError;
};

} // namespace optionsdialog
