// The recent-files list and the window's placement as the settings file holds them.
#include "settings/recentfiles.h"

#include "settings/settingssource.h"
#include "settings/settingsstore.h"
#include "settings/windowplacement.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

using Files = std::vector<std::string>;
using testsupport::fileBytes;
using testsupport::putFile;

TEST(RecentFiles, theNewestComesFirstOnceAndTheListKeepsTen)
{
    EXPECT_EQ(withRecentFile({}, "/a"), Files{"/a"});
    // "/c" is already in the list, so it moves to the front instead of being added twice, and the
    // others keep their order behind it.
    EXPECT_EQ(withRecentFile({"/a", "/b", "/c"}, "/c"), (Files{"/c", "/a", "/b"}));
    EXPECT_EQ(withRecentFile({"/a", "/b"}, "/a"), (Files{"/a", "/b"}));
    // The list becomes /0 to /9 with /0 the newest, because the front is the newest end. Adding
    // "/new" pushes /9 out, which leaves /8 last.
    Files ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("/" + std::to_string(i));
    const Files eleventh = withRecentFile(ten, "/new");
    ASSERT_EQ(eleventh.size(), 10u);
    EXPECT_EQ(eleventh.front(), "/new");
    EXPECT_EQ(eleventh.back(), "/8") << "the oldest one goes";
    // robustness: what the file cannot carry is not listed
    EXPECT_EQ(withRecentFile({"/a"}, ""), Files{"/a"});
    // A carriage return or a line feed would end the RecentFile line early. Either one alone keeps
    // the path out, and the list comes back unchanged.
    EXPECT_EQ(withRecentFile({"/a"}, "/x\ny"), Files{"/a"});
    EXPECT_EQ(withRecentFile({"/a"}, "/x\ry"), Files{"/a"});
    EXPECT_EQ(withoutRecentFile({"/a", "/b"}, "/a"), Files{"/b"});
    // Removing a path that is not listed is no error and changes nothing.
    EXPECT_EQ(withoutRecentFile({"/a"}, "/c"), Files{"/a"});
}

TEST(RecentFiles, storedUnderNumberedKeysAndReadBack)
{
    const testsupport::ScratchFolder folder;
    const std::string path = (folder.path() / "quorvel.ini").string();
    putFile(path, "[Quorvel]\r\nIniDir=/srv/\r\n");
    SettingsStore store(path);
    EXPECT_EQ(readRecentFiles(store), Files{});

    // Keys are numbered from 1 in list order and added after the lines already in the section. The
    // expected bytes d1 86 are the UTF-8 form of ц, so this source must be compiled as UTF-8.
    storeRecentFiles(store, {"/b.htm", "/a b/ц.htm"});
    EXPECT_EQ(fileBytes(path), "[Quorvel]\r\nIniDir=/srv/\r\nRecentFile1=/b.htm\r\n"
                               "RecentFile2=/a b/\xd1\x86.htm\r\n");
    EXPECT_EQ(readRecentFiles(store), (Files{"/b.htm", "/a b/\xd1\x86.htm"}));

    // A shorter list empties the keys after it; keys never written stay absent.
    storeRecentFiles(store, {"/c.htm"});
    EXPECT_EQ(fileBytes(path), "[Quorvel]\r\nIniDir=/srv/\r\nRecentFile1=/c.htm\r\n"
                               "RecentFile2=\r\n");
    EXPECT_EQ(readRecentFiles(store), Files{"/c.htm"});

    // robustness: a file edited by hand, with gaps, repeats and other keys between
    putFile(path, "[quorvel]\r\nrecentfile3=/x\r\nRecentFile10=/y\r\nRecentFile1=/x\r\n"
                  "RecentFile11=/z\r\nRecentFile5=\r\n");
    // Order follows the key numbers, not the lines: 1 gives /x, 3 repeats it and is dropped, 5 is
    // empty, 10 gives /y, and 11 lies past the ten keys. Section and key names match in either
    // case.
    EXPECT_EQ(readRecentFiles(store), (Files{"/x", "/y"}));
}

TEST(WindowPlacement, readBackAsStoredAndOnlyWhenWhole)
{
    const testsupport::ScratchFolder folder;
    const std::string path = (folder.path() / "quorvel.ini").string();
    SettingsStore store(path);
    EXPECT_EQ(readWindowPlacement(store), std::nullopt) << "no file";

    // A negative left edge is a valid position; only width and height have to be above zero.
    const WindowPlacement placement{-8, 30, 700, 500, true};
    storeWindowPlacement(store, placement);
    EXPECT_EQ(fileBytes(path), "[Quorvel]\r\nWindowLeft=-8\r\nWindowTop=30\r\nWindowWidth=700\r\n"
                               "WindowHeight=500\r\nWindowMaximized=1\r\n");
    EXPECT_EQ(readWindowPlacement(store), placement);

    const struct
    {
        const char *content;
        // One bad position or size makes the whole result nullopt. WindowMaximized is the
        // exception: when it is missing, or no number as with "yes", it just reads as false.
        std::optional<WindowPlacement> expected;
    } cases[] = {
        {"WindowLeft=1\r\nWindowTop=2\r\nWindowWidth=3\r\nWindowHeight=4\r\n",
         WindowPlacement{1, 2, 3, 4, false}},
        {"WindowLeft=0x10\r\nWindowTop=0\r\nWindowWidth=$10\r\nWindowHeight=16\r\n"
         "WindowMaximized=yes\r\n",
         WindowPlacement{16, 0, 16, 16, false}},
        // robustness: a missing or broken number, an empty size
        {"WindowTop=2\r\nWindowWidth=3\r\nWindowHeight=4\r\n", std::nullopt},
        {"WindowLeft=1\r\nWindowTop=2px\r\nWindowWidth=3\r\nWindowHeight=4\r\n", std::nullopt},
        {"WindowLeft=1\r\nWindowTop=2\r\nWindowWidth=0\r\nWindowHeight=4\r\n", std::nullopt},
        {"WindowLeft=1\r\nWindowTop=2\r\nWindowWidth=3\r\nWindowHeight=-4\r\n", std::nullopt},
    };
    for (const auto &c : cases) {
        // Rewriting the whole file removes the keys of the previous case, so a number left out
        // here is really missing.
        putFile(path, std::string("[Quorvel]\r\n") + c.content);
        EXPECT_EQ(readWindowPlacement(store), c.expected) << c.content;
    }
}

} // namespace
} // namespace settings
