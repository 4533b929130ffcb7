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

    // A folder that was there holds no new name: nothing above the file's own is flushed.
    EXPECT_EQ(makeFoldersAbove(top + "page.htm"), Folders{});
    EXPECT_EQ(makeFoldersAbove(top + "theirs/page.htm"), Folders{});

    // Two folders made: the one holding each, the topmost's holder being a folder that was
    // there; the file's own folder is flushed with its save.
    EXPECT_EQ(makeFoldersAbove(top + "a/b/page.htm"), (Folders{top + "a/", top}));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "a" / "b"));

    // Later files below them, made by this run a moment ago, flush the same: the first file's
    // flush may still be to come.
    EXPECT_EQ(makeFoldersAbove(top + "a/b/other.htm"), (Folders{top + "a/", top}));
    EXPECT_EQ(makeFoldersAbove(top + "a/page.htm"), Folders{top});

    // A new folder beside one made before, and one below a folder made by someone else.
    EXPECT_EQ(makeFoldersAbove(top + "a/c/page.htm"), (Folders{top + "a/", top}));
    EXPECT_EQ(makeFoldersAbove(top + "theirs/d/e/page.htm"),
              (Folders{top + "theirs/d/", top + "theirs/"}));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "theirs" / "d" / "e"));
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
