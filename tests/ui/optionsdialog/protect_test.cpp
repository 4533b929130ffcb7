// The protections' check box: restored at creation, stored at every change, and part of the
// options a run starts with, apart from the fifteen switches.
#include "optionsdialogfixture.h"

using optionsdialog::OptionsDialog;

namespace optionsdialogtest {
namespace {

using engine::Switch;

TEST_F(OptionsDialogTest, protectIsStoredAtEachChangeAndGoesIntoTheRunsOptions)
{
    OptionsDialog &box = showBox();
    QCheckBox *protect = box.protectBox();
    ASSERT_NE(protect, nullptr);
    EXPECT_EQ(protect->objectName(), QStringLiteral("chkProtect"));
    // No settings file was written here, so this is the value of a missing key.
    EXPECT_FALSE(box.options().protect) << "off by default";
    click(protect);
    EXPECT_TRUE(box.options().protect) << "a run sees the box at once";
    EXPECT_EQ(stored(settings::kProtectKey), QStringLiteral("1"));
    // Protect has its own field in the options and its own key, so none of the indexed switches
    // may move with it.
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i)
        EXPECT_FALSE(box.isOn(switchAt(i))) << "turns no switch on";
    // The chkP key must stay absent, since a protect change may not be stored under a switch's
    // key.
    EXPECT_EQ(stored("chkP"), QStringLiteral("<absent>"));
    click(protect);
    EXPECT_FALSE(box.options().protect);
    // Turning the box off stores "0" and does not remove the key, so from now on the file differs
    // from one where protect was not touched.
    EXPECT_EQ(stored(settings::kProtectKey), QStringLiteral("0"));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(OptionsDialogTest, protectIsRestoredWithoutAWriteAndItsTooltipSaysWhatItKeeps)
{
    // The key is found although its case differs from the "Protect" used elsewhere, and 2 counts
    // as on. Unlike a switch, which is rewritten as 1 when restored on, protect leaves the 2 in
    // the file.
    putSettings({QStringLiteral("chkComment=1"), QStringLiteral("PROTECT=2")});
    OptionsDialog &box = createBox();
    EXPECT_TRUE(box.protectBox()->isChecked());
    EXPECT_TRUE(box.options().protect);
    EXPECT_TRUE(box.isOn(Switch::Comment));
    EXPECT_EQ(stored(settings::kProtectKey), QStringLiteral("2")) << "not written back";
    const QString tip = box.protectBox()->toolTip();
    for (const char *kept : {"<pre>", "<textarea>", "DOCTYPE", "<!--[if", "<![endif]-->",
                             "SSI <!--#", "<param>", "face=", "кавычки", "скриптах"})
        EXPECT_TRUE(tip.contains(QString::fromUtf8(kept))) << kept;
}

TEST_F(OptionsDialogTest, protectFollowsTheSettingsFileWithoutAWriteBack)
{
    putSettings({QStringLiteral("chkES=1")});
    createBox();
    // The file is replaced while the dialog is alive, so the box can learn of it only through the
    // call that follows.
    putSettings({QStringLiteral("chkES=1"), QStringLiteral("Protect=1")});
    box().followSettingsFile();
    EXPECT_TRUE(box().protectBox()->isChecked());
    EXPECT_TRUE(box().options().protect);
    // With the key gone, following the file puts protect back to off. Had that change been stored
    // like a click, the file would now hold "0" and not lack the key.
    putSettings({QStringLiteral("chkES=1")});
    box().followSettingsFile();
    EXPECT_FALSE(box().options().protect);
    EXPECT_EQ(stored(settings::kProtectKey), QStringLiteral("<absent>")) << "not written back";
}

} // namespace
} // namespace optionsdialogtest
