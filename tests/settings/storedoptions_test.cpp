// The stored options: the switch keys, the companion rule and the order of a restore.
#include "settings/storedoptions.h"

#include "settings/settingskeys.h"
#include "settings/settingsstore.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

namespace {

using engine::ReplacementRow;
using engine::Switch;

// The round trip in the loop also shows that no two switches share a key: the lookup gives a key
// one answer, so one of the pair would come back as the other. The casts rely on the switches
// being numbered from 0 without gaps.
TEST(SettingsKeys, EverySwitchHasItsKeyAndBack)
{
    EXPECT_EQ(settings::switchKey(Switch::P), "chkP");
    EXPECT_EQ(settings::switchKey(Switch::Quot), "chkQuot");
    EXPECT_EQ(settings::switchKey(Switch::Scroll), "chkScroll");
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        const auto s = static_cast<Switch>(i);
        EXPECT_EQ(settings::switchFromKey(settings::switchKey(s)), s) << i;
    }
    EXPECT_EQ(settings::switchFromKey("CHKbqTOul"), Switch::BQtoUL) << "letters in any case";
    EXPECT_EQ(settings::switchFromKey("chkAuto"), std::nullopt) << "not a rule switch";
    EXPECT_EQ(settings::switchFromKey(""), std::nullopt);
}

TEST(StoredOptions, OnlyChkPTurnsAnotherSwitchOn)
{
    // Going through all the switches makes a companion given to any other one fail here too.
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        const auto s = static_cast<Switch>(i);
        EXPECT_EQ(settings::companionOf(s),
                  s == Switch::P ? std::optional(Switch::Pe) : std::nullopt)
            << settings::switchKey(s);
    }
    engine::Options options;
    settings::applySwitch(options, Switch::P, true);
    EXPECT_TRUE(options.isOn(Switch::Pe));
    settings::applySwitch(options, Switch::P, false);
    EXPECT_TRUE(options.isOn(Switch::Pe)) << "turning chkP off leaves chkPe alone";
    EXPECT_FALSE(options.isOn(Switch::P));
}

TEST(StoredOptions, LoadsTheSwitchesAndTheTableWithoutWriting)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("quorvel.ini");
    // chkP=1 beside chkPe=0 sets the companion rule against a stored value: Pe is expected on
    // below, so the 0 must not undo what chkP turned on. In TBreplace the first three fields make
    // the row x, a, b, and the bars left over make a second, blank row.
    const std::string content =
        "[Quorvel]\r\nchkP=1\r\nchkPe=0\r\nchkJa=1\r\nTBreplace=x|a|b|||\r\n";
    testsupport::putFile(path, content);
    const engine::Options options = settings::loadStoredOptions(settings::SettingsStore(path));
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        const auto s = static_cast<Switch>(i);
        const bool expected = s == Switch::P || s == Switch::Pe || s == Switch::Ja;
        EXPECT_EQ(options.isOn(s), expected) << settings::switchKey(s);
    }
    EXPECT_EQ(options.rows, (std::vector<ReplacementRow>{{"x", "a", "b"}, {"", "", ""}}));
    // Pe is now on in memory while the file says chkPe=0, so equal bytes show that the load does
    // not store its result back.
    EXPECT_EQ(testsupport::fileBytes(path), content);
    EXPECT_FALSE(options.protect) << "Protect missing reads as off";

    // A missing file is no error: it gives all switches off and a table of one blank row, not an
    // empty table.
    const engine::Options missing =
        settings::loadStoredOptions(settings::SettingsStore(folder.file("none.ini")));
    EXPECT_EQ(missing.switches, (std::array<bool, engine::kSwitchCount>{}));
    EXPECT_EQ(missing.rows, std::vector<ReplacementRow>{ReplacementRow{}});
}

TEST(StoredOptions, ASnapshotGivesWhatTheFileHeldWhenItWasRead)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("quorvel.ini");
    // This content has a byte-order mark, a lower-case section name, bare LF line ends, capitals
    // in CHKBS, a blank before its value and a hexadecimal 0x1. BS and ES must still load as on,
    // and the bar after b adds no second row.
    testsupport::putFile(path,
                         "\xEF\xBB\xBF[quorvel]\nCHKBS= 1\nchkES=0x1\nchkJa=x\nTBreplace=|a|b|\n");
    const engine::Options fromFile = settings::loadStoredOptions(settings::SettingsStore(path));
    // Both reads come before the file is rewritten, and the load from the snapshot after it. P,
    // which the new content alone turns on, would show up if the snapshot went back to the file.
    const settings::SettingsSnapshot snapshot = settings::SettingsSnapshot::ofFile(path);
    testsupport::putFile(path, "[Quorvel]\r\nchkP=1\r\n"); // changed after the read
    const engine::Options fromSnapshot = settings::loadStoredOptions(snapshot);
    EXPECT_EQ(fromSnapshot.switches, fromFile.switches);
    EXPECT_EQ(fromSnapshot.rows, fromFile.rows);
    EXPECT_TRUE(fromSnapshot.isOn(Switch::BS));
    EXPECT_TRUE(fromSnapshot.isOn(Switch::ES));
    EXPECT_FALSE(fromSnapshot.isOn(Switch::Ja)) << "not a number: the default";
    EXPECT_FALSE(fromSnapshot.isOn(Switch::P));
    EXPECT_EQ(fromSnapshot.rows, (std::vector<ReplacementRow>{{"", "a", "b"}}));

    const settings::SettingsSnapshot none =
        settings::SettingsSnapshot::ofFile(folder.file("none.ini"));
    EXPECT_EQ(none.readText("chkBS", "d"), "d");
    EXPECT_EQ(settings::loadStoredOptions(none).rows,
              std::vector<ReplacementRow>{ReplacementRow{}});
}

TEST(StoredOptions, ProtectIsAFlagOfItsOwnBesideTheSwitches)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("quorvel.ini");
    testsupport::putFile(path, "[Quorvel]\r\nprotect=1\r\n");
    const engine::Options on = settings::loadStoredOptions(settings::SettingsStore(path));
    EXPECT_TRUE(on.protect) << "the key's letters in any case";
    EXPECT_EQ(on.switches, (std::array<bool, engine::kSwitchCount>{})) << "no switch turned on";
    EXPECT_EQ(settings::switchFromKey(settings::kProtectKey), std::nullopt) << "not a rule switch";
    // The other direction: a switch that is on leaves protect off.
    testsupport::putFile(path, "[Quorvel]\r\nProtect=0\r\nchkP=1\r\n");
    EXPECT_FALSE(settings::loadStoredOptions(settings::SettingsStore(path)).protect);
}

} // namespace
