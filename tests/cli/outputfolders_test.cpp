#include "cli/outputfolders.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using cli::makeFoldersAbove;
using Folders = std::vector<std::string>;

TEST(MakeFoldersAbove, flushesTheFoldersHoldingTheOnesThisRunMadeAndNoOther)
{
    testsupport::ScratchFolder scratch;
    const std::string top = scratch.path().string() + "/";
    std::filesystem::create_directory(scratch.path() / "theirs");
    const auto flushed = [](const std::string &path) {
        return makeFoldersAbove(path).newEntriesIn;
    };

    // A folder that was there holds no new name: nothing above the file's own is flushed.
    EXPECT_EQ(flushed(top + "page.htm"), Folders{});
    EXPECT_EQ(flushed(top + "theirs/page.htm"), Folders{});

    // Two folders made: the one holding each, the topmost's holder being a folder that was
    // there; the file's own folder is flushed with its save.
    EXPECT_EQ(flushed(top + "a/b/page.htm"), (Folders{top + "a/", top}));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "a" / "b"));

    // Later files below them, made by this run a moment ago, flush the same: the first file's
    // flush may still be to come.
    EXPECT_EQ(flushed(top + "a/b/other.htm"), (Folders{top + "a/", top}));
    EXPECT_EQ(flushed(top + "a/page.htm"), Folders{top});

    // A new folder beside one made before, and one below a folder made by someone else.
    EXPECT_EQ(flushed(top + "a/c/page.htm"), (Folders{top + "a/", top}));
    EXPECT_EQ(flushed(top + "theirs/d/e/page.htm"), (Folders{top + "theirs/d/", top + "theirs/"}));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "theirs" / "d" / "e"));
}

TEST(MakeFoldersAbove, tellsWhetherTheFilesOwnFolderIsOneThisRunMade)
{
    testsupport::ScratchFolder scratch;
    const std::string top = scratch.path().string() + "/";
    std::filesystem::create_directory(scratch.path() / "theirs");
    const struct
    {
        std::string path;
        bool made;
    } cases[] = {
        {top + "page.htm", false},             // there before the run
        {top + "theirs/page.htm", false},      // made by someone else
        {top + "new/page.htm", true},          // made for this file
        {top + "new/other.htm", true},         // made for another file a moment ago
        {top + "new/deeper/page.htm", true},   // below one made
        {top + "theirs/below/page.htm", true}, // below someone else's
    };
    for (const auto &entry : cases)
        EXPECT_EQ(makeFoldersAbove(entry.path).ownMadeByThisRun, entry.made) << entry.path;
}

TEST(MakeFoldersAbove, aFolderThatCannotBeMadeLeavesNothingBehind)
{
    testsupport::ScratchFolder scratch;
    testsupport::putFile(scratch.file("plain.htm"), "x");
    const std::string below = scratch.file("plain.htm") + "/new/deeper/page.htm";
    makeFoldersAbove(below);
    EXPECT_EQ(testsupport::fileBytes(scratch.file("plain.htm")), "x");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(scratch.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

} // namespace
