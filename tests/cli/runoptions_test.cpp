/*
 * Checks how a run's options come out of the settings file and the overrides laid over it. The
 * fixture writes a given text as quorvel.ini in a scratch folder, loads it and hands back the
 * options, which the tests compare as a string of switch keys, as replacement rows or as the
 * protect flag. Several tests also read the file back, since loading must leave it byte for byte
 * as it was. The last test stands apart and checks where the default settings file is looked for.
 */
#include "cli/runoptions.h"

#include "settings/settingskeys.h"
#include "settings/settingsstore.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::kSwitchCount;
using engine::ReplacementRow;
using engine::Switch;
using settings::kSwitchKeys;

// The switches that are on, by their keys, for readable failure messages.
std::string onSwitches(const engine::Options &options)
{
    // The keys come in the order of kSwitchKeys, not in that of the file or the overrides, so
    // expected strings must follow the table: chkES before chkBS, for example. With nothing on,
    // the string is empty.
    std::string names;
    for (std::size_t i = 0; i < kSwitchCount; ++i) {
        if (options.isOn(static_cast<Switch>(i)))
            names += (names.empty() ? "" : " ") + std::string(kSwitchKeys[i]);
    }
    return names;
}

class RunOptionsTest : public ::testing::Test
{
protected:
    // Each call writes the whole file anew and opens a new store on it, so the rows of a table do
    // not affect one another.
    engine::Options loadFrom(const std::string &content,
                             const std::vector<cli::SwitchOverride> &overrides = {})
    {
        testsupport::putFile(m_path, content);
        return cli::loadRunOptions(settings::SettingsStore(m_path), overrides);
    }

    // Must stay declared before m_path, whose initializer asks it for a path.
    testsupport::ScratchFolder m_folder;
    std::string m_path = m_folder.file("quorvel.ini");
};

TEST_F(RunOptionsTest, missingFileGivesTheDefaultsAndStaysMissing)
{
    const engine::Options options = cli::loadRunOptions(settings::SettingsStore(m_path), {});
    EXPECT_EQ(onSwitches(options), "");
    // Without a stored table there is still one row, an empty one, not an empty list.
    EXPECT_EQ(options.rows, std::vector<ReplacementRow>{ReplacementRow{}});
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(RunOptionsTest, eachKeyTurnsOnItsOwnSwitch)
{
    for (std::size_t i = 0; i < kSwitchCount; ++i) {
        const std::string key(kSwitchKeys[i]);
        SCOPED_TRACE(key);
        // chkP is the one key that brings a second switch with it; any other key turning on more
        // than itself fails here.
        const std::string expected = key == "chkP" ? "chkP chkPe" : key;
        EXPECT_EQ(onSwitches(loadFrom("[Quorvel]\n" + key + "=1\n")), expected);
    }
}

TEST_F(RunOptionsTest, switchesReadAsFlagsWithoutWritingTheFile)
{
    struct Row
    {
        const char *intent;
        std::string content;
        std::string on;
    };
    // The number rows fix what counts as on: 2, $1 and -1 do, while a word, an empty value and a 1
    // followed by a space read as off.
    const Row rows[] = {
        {"start-up rule: chkP on turns chkPe on", "[Quorvel]\nchkP=1\nchkPe=0\n", "chkP chkPe"},
        {"chkPe stands on its own", "[Quorvel]\nchkP=0\nchkPe=1\n", "chkPe"},
        {"any number but 0 is on", "[Quorvel]\nchkES=2\nchkBS=$1\nchkJa=-1\n", "chkES chkBS chkJa"},
        {"no number reads as off", "[Quorvel]\nchkES=yes\nchkBS=\nchkJa=1 \n", ""},
        {"keys and section ignore case", "[quorvel]\nCHKSCROLL=1\n", "chkScroll"},
        {"other sections do not count", "[Other]\nchkES=1\n[Quorvel]\nchkBS=1\n", "chkBS"},
        {"every switch",
         [] {
             std::string all = "[Quorvel]\n";
             for (const std::string_view key : kSwitchKeys)
                 all += std::string(key) + "=1\n";
             return all;
         }(),
         "chkP chkPe chkLIe chkNBSP chkFONT chkFACE chkQuot chkComment chkES chkBS chkStoB "
         "chkEMtoI chkBQtoUL chkJa chkScroll"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        EXPECT_EQ(onSwitches(loadFrom(row.content)), row.on);
        // In the first row chkPe ends up on although the file says 0; the file must keep that 0.
        EXPECT_EQ(testsupport::fileBytes(m_path), row.content);
    }
}

TEST_F(RunOptionsTest, overridesApplyInOrderWithTheChkPRule)
{
    struct Row
    {
        const char *intent;
        std::string content;
        std::vector<cli::SwitchOverride> overrides;
        std::string on;
    };
    // The file is read first, its own chkP rule included, and the overrides follow one by one. So
    // with chkP=1 stored and chkP then set off, chkPe stays on from the load. The rule acts
    // whenever chkP is set on, even if it was on already: chkPe off, then chkP on, ends with both.
    const Row rows[] = {
        {"--set chkP=1 turns chkPe on", "", {{Switch::P, true}}, "chkP chkPe"},
        {"chkPe off after chkP on stays off", "", {{Switch::P, true}, {Switch::Pe, false}}, "chkP"},
        {"chkP off leaves chkPe on", "[Quorvel]\nchkP=1\n", {{Switch::P, false}}, "chkPe"},
        {"--set chkP=1 with chkP already on still turns chkPe on",
         "[Quorvel]\nchkP=1\n",
         {{Switch::Pe, false}, {Switch::P, true}},
         "chkP chkPe"},
        {"an override beats the file",
         "[Quorvel]\nchkES=1\nchkBS=0\n",
         {{Switch::ES, false}, {Switch::BS, true}},
         "chkBS"},
        {"the last override of a switch wins",
         "",
         {{Switch::Scroll, true}, {Switch::Scroll, false}, {Switch::Ja, false}, {Switch::Ja, true}},
         "chkJa"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        EXPECT_EQ(onSwitches(loadFrom(row.content, row.overrides)), row.on);
        EXPECT_EQ(testsupport::fileBytes(m_path), row.content);
    }
}

TEST_F(RunOptionsTest, protectComesFromTheFileAndTheLastOverrideWins)
{
    EXPECT_FALSE(loadFrom("").protect);
    EXPECT_TRUE(loadFrom("[Quorvel]\nProtect=1\n").protect);
    // An override that names no switch, std::nullopt, sets protect instead.
    EXPECT_FALSE(loadFrom("[Quorvel]\nProtect=1\n", {{std::nullopt, false}}).protect);
    const engine::Options both =
        loadFrom("", {{std::nullopt, true}, {std::nullopt, false}, {std::nullopt, true}});
    EXPECT_TRUE(both.protect);
    EXPECT_EQ(onSwitches(both), "") << "Protect turns no switch on";
}

TEST_F(RunOptionsTest, replacementTableComesFromTheFile)
{
    struct Row
    {
        std::string stored;
        std::vector<ReplacementRow> rows;
    };
    // A row is three cells, each closed by a bar. So x|a|b||c|| is x, a, b and then empty, c,
    // empty, while ||| is a single empty row, the same as no key at all. The last row holds bytes
    // that are not valid UTF-8, which must come through unchanged.
    const Row rows[] = {
        {"[Quorvel]\n", {ReplacementRow{}}},
        {"[Quorvel]\nTBreplace=|||\n", {ReplacementRow{}}},
        {"[Quorvel]\nTBreplace=x|a|b||c||\n", {{"x", "a", "b"}, {"", "c", ""}}},
        {"[Quorvel]\nTBreplace=x|\xE0|\xFF\xFF|\n", {{"x", "\xE0", "\xFF\xFF"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(loadFrom(row.stored).rows, row.rows);
    }
}

TEST(DefaultSettingsPath, isQuorvelIniBesideTheRunningExecutable)
{
    const std::filesystem::path executable = settings::currentExecutablePath();
    // An empty path would make the expected value below a bare quorvel.ini, so the test stops here
    // instead.
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(cli::defaultSettingsPath(), (executable.parent_path() / "quorvel.ini").string());
}

} // namespace
