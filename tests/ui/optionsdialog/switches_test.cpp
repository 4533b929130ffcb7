// The fifteen rule switches: restored at creation, stored at every change, chkP's pull on chkPe.
#include "optionsdialogfixture.h"

#include <QToolButton>

#include <map>
#include <set>

using optionsdialog::OptionsDialog;

namespace optionsdialogtest {
namespace {

using engine::Switch;

TEST_F(OptionsDialogTest, creationRestoresTheSwitchesAndWritesTurnedOnOnesBack)
{
    struct Case
    {
        const char *name;
        QStringList settings;
        std::set<Switch> on;
        // Lists just the keys worth checking in a case, while the set above is compared with every
        // switch.
        std::map<Switch, QString> storedAfter; // "<absent>" for a key never written
    };
    // In the first case, restoring chkP turns chkPe on and stores 1 over its 0, so chkPe is then
    // read as 1. If chkPe's old 0 were applied afterwards, the pair would end as on and off. In
    // the flag cases "$1" and "0x1" count as numbers, but "1 " with its trailing blank does not
    // and stays in the file as it was.
    const Case cases[] = {
        {"nominal: chkP on pulls chkPe on before chkPe is read",
         {QStringLiteral("chkP=1"), QStringLiteral("chkPe=0")},
         {Switch::P, Switch::Pe},
         {{Switch::P, QStringLiteral("1")}, {Switch::Pe, QStringLiteral("1")}}},
        {"nominal: chkPe on alone leaves chkP off",
         {QStringLiteral("chkP=0"), QStringLiteral("chkPe=1")},
         {Switch::Pe},
         {{Switch::P, QStringLiteral("0")}, {Switch::Pe, QStringLiteral("1")}}},
        {"flags: any number but 0 is on and is written back as 1",
         {QStringLiteral("chkBS=2"), QStringLiteral("chkJa=$1"), QStringLiteral("chkScroll=-1"),
          QStringLiteral("chkFONT=0x1")},
         {Switch::BS, Switch::Ja, Switch::Scroll, Switch::FONT},
         {{Switch::BS, QStringLiteral("1")},
          {Switch::Ja, QStringLiteral("1")},
          {Switch::Scroll, QStringLiteral("1")},
          {Switch::FONT, QStringLiteral("1")}}},
        {"flags: 0, words and blanks are off and nothing is written for them",
         {QStringLiteral("chkES=yes"), QStringLiteral("chkQuot=0"), QStringLiteral("chkStoB="),
          QStringLiteral("chkEMtoI=1 ")},
         {},
         {{Switch::ES, QStringLiteral("yes")},
          {Switch::Quot, QStringLiteral("0")},
          {Switch::StoB, QString()},
          {Switch::EMtoI, QStringLiteral("1 ")},
          {Switch::Comment, QStringLiteral("<absent>")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putSettings(c.settings);
        // The dialog reads the file while it is being created, so the settings must be written
        // first. Each case replaces the previous dialog.
        OptionsDialog &box = createBox();
        for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
            const Switch s = switchAt(i);
            SCOPED_TRACE(keyOf(s).toStdString());
            // Both the dialog's own answer and the check box are compared, so the two cannot drift
            // apart unnoticed.
            EXPECT_EQ(box.isOn(s), c.on.count(s) == 1);
            EXPECT_EQ(box.switchBox(s)->isChecked(), box.isOn(s));
        }
        // A key that is present but empty gives empty text, which differs from the "<absent>" of a
        // key that is not there.
        for (const auto &[s, value] : c.storedAfter)
            EXPECT_EQ(stored(settings::switchKey(s)), value) << keyOf(s).toStdString();
        EXPECT_TRUE(errors().isEmpty());
        EXPECT_FALSE(button("btnSaveTable")->isEnabled());
    }
}

TEST_F(OptionsDialogTest, firstStartWithoutSettingsFileWritesNothing)
{
    OptionsDialog &box = createBox();
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i)
        EXPECT_FALSE(box.isOn(switchAt(i)));
    // Creating the dialog with all switches off must not store any default, so the file still does
    // not exist or is empty.
    EXPECT_TRUE(settingsFile().isEmpty()) << "no file was created";
    // Even without a stored table the grid has one row of three empty cells, shown as "||".
    EXPECT_EQ(gridRows(), QStringList{QStringLiteral("||")});
    EXPECT_FALSE(button("btnSaveTable")->isEnabled());
}

TEST_F(OptionsDialogTest, everySwitchStoresItsKeyAtEachClick)
{
    OptionsDialog &box = showBox();
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        const Switch s = switchAt(i);
        SCOPED_TRACE(keyOf(s).toStdString());
        QCheckBox *target = box.switchBox(s);
        // The check box's object name is the same text as its settings key, so renaming one
        // without the other breaks this check.
        EXPECT_EQ(target->objectName(), keyOf(s));
        click(target);
        EXPECT_TRUE(box.isOn(s)) << "the engine sees the box at once";
        EXPECT_EQ(stored(settings::switchKey(s)), QStringLiteral("1"));
        click(target);
        EXPECT_FALSE(box.isOn(s));
        EXPECT_EQ(stored(settings::switchKey(s)), QStringLiteral("0"));
        // The two clicks on chkP leave chkPe on, because turning chkP off does not undo the pull.
        // This extra click restores the all-off state that the loop below checks and that chkPe's
        // own turn, where the first click must switch it on, depends on.
        if (s == Switch::P)
            click(box.switchBox(Switch::Pe)); // chkP pulled it on
        for (std::size_t j = 0; j < engine::kSwitchCount; ++j)
            EXPECT_FALSE(box.isOn(switchAt(j))) << "left on: " << keyOf(switchAt(j)).toStdString();
    }
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(OptionsDialogTest, aChangeMadeByTheProgramIsStoredToo)
{
    OptionsDialog &box = createBox();
    // In Qt, setChecked emits the toggled signal but not clicked. Storing must therefore follow
    // the change of state; a handler for clicks alone would miss this one.
    box.switchBox(Switch::Comment)->setChecked(true);
    EXPECT_EQ(stored("chkComment"), QStringLiteral("1"));
    box.switchBox(Switch::Comment)->setChecked(false);
    EXPECT_EQ(stored("chkComment"), QStringLiteral("0"));
}

TEST_F(OptionsDialogTest, chkPTurnsChkPeOnButNeverOff)
{
    OptionsDialog &box = showBox();
    QCheckBox *p = box.switchBox(Switch::P);
    QCheckBox *pe = box.switchBox(Switch::Pe);

    // One click must store two keys, as the pulled chkPe is saved like a change of its own.
    click(p);
    EXPECT_TRUE(box.isOn(Switch::P));
    EXPECT_TRUE(box.isOn(Switch::Pe));
    EXPECT_EQ(stored("chkP"), QStringLiteral("1"));
    EXPECT_EQ(stored("chkPe"), QStringLiteral("1"));

    // The pull happens when chkP turns on and is not a lasting rule, so on for chkP with off for
    // chkPe is a valid state.
    click(pe);
    EXPECT_TRUE(box.isOn(Switch::P)) << "chkPe may go off while chkP is on";
    EXPECT_FALSE(box.isOn(Switch::Pe));
    EXPECT_EQ(stored("chkPe"), QStringLiteral("0"));

    // chkPe is turned on again first. If it were still off when chkP goes off, the check that it
    // is left alone would prove nothing.
    click(pe);
    click(p);
    EXPECT_FALSE(box.isOn(Switch::P));
    EXPECT_TRUE(box.isOn(Switch::Pe)) << "chkP off leaves chkPe as it is";
    EXPECT_EQ(stored("chkP"), QStringLiteral("0"));
    EXPECT_EQ(stored("chkPe"), QStringLiteral("1"));
}

} // namespace
} // namespace optionsdialogtest
