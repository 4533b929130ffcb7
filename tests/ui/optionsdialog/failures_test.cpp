// Refused settings writes: the error box shows "Unable to write to <path>." once and the
// handler stops at the failing step.
#include "optionsdialogfixture.h"

#include "tests/support/refusedwrites.h"

#include <QPushButton>

#include <optional>
#include <set>

using optionsdialog::OptionsDialog;

namespace optionsdialogtest {
namespace {

using engine::Switch;
using testsupport::RefusedFileWrites;

// Covers switches whose key is in the file with 0 and also chkScroll, whose key is not there, so
// both replacing a value and adding a line are refused.
TEST_F(OptionsDialogTest, refusedSwitchWriteLeavesTheBoxChangedAndTheKeyAsItWas)
{
    putSettings({QStringLiteral("chkPe=0"), QStringLiteral("chkBS=0"), QStringLiteral("chkP=0")});
    OptionsDialog &box = showBox();
    const QByteArray before = settingsFile();
    for (const Switch s : {Switch::BS, Switch::Pe, Switch::Scroll, Switch::P}) {
        SCOPED_TRACE(keyOf(s).toStdString());
        // Drops the previous round's prompts; otherwise errors() would hold one message more each
        // time and the comparison with a single error would fail.
        m_prompts.records.clear();
        {
            const RefusedFileWrites refused;
            click(box.switchBox(s));
        }
        EXPECT_TRUE(box.isOn(s)) << "the box shows its new state";
        EXPECT_EQ(errors(), QStringList{refusedWriteError()});
        EXPECT_EQ(settingsFile(), before);
    }
}

// Turning chkP on normally turns chkPe on too. Here chkP's own write comes first and fails, so the
// handler ends before it reaches chkPe and that box stays off.
TEST_F(OptionsDialogTest, refusedChkPWriteDoesNotTurnChkPeOn)
{
    putSettings({QStringLiteral("chkP=0")});
    OptionsDialog &box = showBox();
    {
        const RefusedFileWrites refused;
        click(box.switchBox(Switch::P));
    }
    EXPECT_TRUE(box.isOn(Switch::P));
    EXPECT_FALSE(box.isOn(Switch::Pe));
    EXPECT_EQ(stored("chkP"), QStringLiteral("0"));
    EXPECT_EQ(errors(), QStringList{refusedWriteError()});
}

TEST_F(OptionsDialogTest, refusedChkPeWriteInsideChkPEndsChkPsHandlerWithOneError)
{
    // chkP's own write keeps the file's size and goes through; chkPe's adds a line and is
    // refused, and chkP's handler must not go on to write chkPe once more.
    putSettings({QStringLiteral("chkP=0")});
    OptionsDialog &box = showBox();
    {
        // The limit is the file's present size, taken before the click. Changing chkP=0 to chkP=1
        // fits exactly, while one more line would exceed it.
        const RefusedFileWrites refused(static_cast<rlim_t>(settingsFile().size()));
        click(box.switchBox(Switch::P));
    }
    EXPECT_EQ(stored("chkP"), QStringLiteral("1"));
    EXPECT_EQ(stored("chkPe"), QStringLiteral("<absent>"));
    // The box has changed although its key is absent: the state is set before the write is tried,
    // and a refusal does not take it back.
    EXPECT_TRUE(box.isOn(Switch::Pe));
    EXPECT_EQ(errors(), QStringList{refusedWriteError()});
}

// Creating the dialog restores the switches one after another, and turning one on writes its key
// back. The first refused write ends creation there, so what comes later, the remaining switches,
// the table's rows and the header texts, is not loaded.
TEST_F(OptionsDialogTest, refusedWriteBackAtCreationCutsCreationShort)
{
    struct Case
    {
        const char *name;
        QStringList settings;
        std::set<Switch> on;
    };
    // In the first case chkP is the switch whose write fails, so chkPe and chkBS stay off although
    // both are stored as 1. In the second, chkPe is restored as off, chkFONT fails, and chkJa
    // stays off despite its stored 1.
    const Case cases[] = {
        {"chkP: chkPe is not pulled on",
         {QStringLiteral("chkP=1"), QStringLiteral("chkPe=1"), QStringLiteral("chkBS=1")},
         {Switch::P}},
        {"a later switch: the earlier ones are restored, the later ones stay off",
         {QStringLiteral("chkPe=0"), QStringLiteral("chkFONT=1"), QStringLiteral("chkJa=1")},
         {Switch::FONT}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList settings = c.settings;
        // Two stored rows make the missing load visible: the grid must show its one blank row
        // instead of them.
        settings << QStringLiteral("TBreplace=x|a|b|x|c|d|");
        putSettings(settings);
        const QByteArray before = settingsFile();
        m_prompts.records.clear();
        {
            const RefusedFileWrites refused;
            createBox();
        }
        EXPECT_EQ(errors(), QStringList{refusedWriteError()});
        // Goes through the whole set of switches, so one that is wrongly on fails as surely as one
        // that is missing.
        for (std::size_t i = 0; i < engine::kSwitchCount; ++i)
            EXPECT_EQ(box().isOn(switchAt(i)), c.on.count(switchAt(i)) == 1)
                << keyOf(switchAt(i)).toStdString();
        EXPECT_EQ(gridRows(), QStringList{QStringLiteral("||")}) << "no stored rows";
        EXPECT_EQ(optionRows(), gridRows());
        EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(), QString())
            << "no header texts";
        EXPECT_TRUE(button("btnSaveTable")->isEnabled());
        EXPECT_EQ(settingsFile(), before);
    }
}

// After a failed load the grid holds a blank row that does not mirror the file. OK may write it
// only if the user has changed it; an untouched one must leave the stored row alone.
TEST_F(OptionsDialogTest, okDoesNotWipeTheStoredTableThatCreationFailedToLoad)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited afterwards" : "untouched");
        putSettings({QStringLiteral("chkBS=1"), QStringLiteral("TBreplace=x|a|b|")});
        {
            const RefusedFileWrites refused;
            createBox();
        }
        ASSERT_EQ(gridRows(), QStringList{QStringLiteral("||")});
        // Marks the blank row, turning "||" into "x||", which is stored with its closing bar as
        // "x|||". That edit replaces the stored table.
        if (edited)
            click(button("btnOnOff"));
        click(child<QPushButton>("btnOKsetting"));
        EXPECT_FALSE(box().isVisible());
        EXPECT_EQ(stored("TBreplace"), edited ? QStringLiteral("x|||") : QStringLiteral("x|a|b|"));
    }
}

// Adding a row gives the button something to save. It must stay enabled after the refusal, so that
// the user can try again.
TEST_F(OptionsDialogTest, refusedSaveTableLeavesTheButtonEnabled)
{
    putSettings({QStringLiteral("TBreplace=x|a|b|")});
    showBox();
    click(button("btnAdd"));
    const QByteArray before = settingsFile();
    {
        const RefusedFileWrites refused;
        click(button("btnSaveTable"));
    }
    EXPECT_EQ(errors(), QStringList{refusedWriteError()});
    EXPECT_TRUE(button("btnSaveTable")->isEnabled());
    EXPECT_EQ(settingsFile(), before);
}

// OK reports the refusal once and closes with Accepted all the same. The cleared mark then lives
// only in the options, "|a|b", while the file keeps "x|a|b|"; the enabled save button shows that
// the two differ.
TEST_F(OptionsDialogTest, refusedSaveOnOkStillClosesAndKeepsTheEditsInForce)
{
    putSettings({QStringLiteral("TBreplace=x|a|b|")});
    OptionsDialog &box = showBox();
    click(button("btnOnOff"));
    {
        const RefusedFileWrites refused;
        click(child<QPushButton>("btnOKsetting"));
    }
    EXPECT_EQ(errors(), QStringList{refusedWriteError()});
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_TRUE(button("btnSaveTable")->isEnabled());
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("x|a|b|"));
    EXPECT_EQ(optionRows(), QStringList{QStringLiteral("|a|b")});
}

} // namespace
} // namespace optionsdialogtest
