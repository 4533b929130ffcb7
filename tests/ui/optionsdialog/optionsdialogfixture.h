#pragma once

#include "optionsdialog/optionsdialog.h"
#include "platform/cp1251codec.h"
#include "settings/settingskeys.h"
#include "settings/settingsstore.h"
#include "tests/support/scratchfolder.h"
#include "tests/ui/harness/keytyping.h"
#include "tests/ui/harness/qstringprinter.h"
#include "tests/ui/harness/qtpath.h"
#include "tests/ui/harness/scriptedprompts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace optionsdialogtest {

using optionsdialog::OptionsDialog;

/// A settings file in a fresh folder, scripted prompts and the options dialog over them.
class OptionsDialogTest : public ::testing::Test
{
protected:
    /// Writes the settings file: `lines` are "key=value" lines (Windows-1251 after encoding)
    /// under the section header, joined with CR LF.
    void putSettings(const QStringList &lines)
    {
        QFile file(testing_ui::qtPath(m_store.path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        std::string bytes = "[Quorvel]\r\n";
        for (const QString &line : lines)
            bytes += platform::encodeCp1251(line) + "\r\n";
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    /// The whole settings file's bytes; empty when it does not exist.
    QByteArray settingsFile() const
    {
        QFile file(testing_ui::qtPath(m_store.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// The stored value of `key` as text, or "<absent>".
    QString stored(std::string_view key) const
    {
        const std::string value = m_store.readText(key, "<absent>");
        return platform::decodeCp1251(value);
    }

    OptionsDialog &createBox()
    {
        m_box = std::make_unique<OptionsDialog>(m_store, m_prompts);
        return *m_box;
    }

    /// Creates the dialog and shows it as the active window, so keys reach the focus widget.
    OptionsDialog &showBox()
    {
        OptionsDialog &box = createBox();
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        return box;
    }

    OptionsDialog &box() { return *m_box; }

    template <typename T> T *child(const char *name)
    {
        T *found = m_box->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QToolButton *button(const char *name) { return child<QToolButton>(name); }
    QTableView *grid() { return m_box->replaceGrid(); }
    QCheckBox *checkBox(engine::Switch s) { return m_box->switchBox(s); }

    void click(QAbstractButton *target)
    {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    }

    /// A left click on a data cell of the grid.
    void clickCell(int row, int column)
    {
        const QModelIndex index = grid()->model()->index(row, column);
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid()->visualRect(index).center());
    }

    /// The current cell, set as the program would, without any user action.
    void setCurrentCell(int row, int column)
    {
        grid()->setCurrentIndex(grid()->model()->index(row, column));
    }

    int currentRow() { return grid()->currentIndex().row(); }
    int currentColumn() { return grid()->currentIndex().column(); }

    /// Every data row's three cells joined with "|", as the grid shows them.
    QStringList gridRows()
    {
        QStringList rows;
        const QAbstractItemModel *model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    /// What a run starts with: every row of the dialog's options, decoded, cells joined with "|".
    QStringList optionRows()
    {
        QStringList rows;
        for (const engine::ReplacementRow &row : m_box->options().rows) {
            rows << platform::decodeCp1251(row.mark) + QLatin1Char('|') +
                        platform::decodeCp1251(row.find) + QLatin1Char('|') +
                        platform::decodeCp1251(row.replacement);
        }
        return rows;
    }

    /// The grid's open in-place editor, if any (a closed one may linger until deleted).
    QLineEdit *cellEditor()
    {
        for (QLineEdit *editor : grid()->viewport()->findChildren<QLineEdit *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    QStringList errors() const { return m_prompts.texts(testing_ui::ScriptedPrompts::Kind::Error); }
    QString refusedWriteError() const
    {
        return QStringLiteral("Unable to write to ") + QFile::decodeName(m_store.path().c_str()) +
               QLatin1Char('.');
    }

    testsupport::ScratchFolder m_folder;
    settings::SettingsStore m_store{m_folder.file("quorvel.ini")};
    testing_ui::ScriptedPrompts m_prompts;
    std::unique_ptr<OptionsDialog> m_box;
};

/// The settings key of a switch, as a QString.
inline QString keyOf(engine::Switch s)
{
    const std::string_view key = settings::switchKey(s);
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

inline engine::Switch switchAt(std::size_t i)
{
    return static_cast<engine::Switch>(i);
}

} // namespace optionsdialogtest
