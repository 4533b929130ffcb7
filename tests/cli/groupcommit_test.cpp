#include "cli/groupcommit.h"

#include "files/atomicfile.h"
#include "files/temporaryfiles.h"

#include "tests/support/refusedwrites.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using testsupport::fileBytes;
using testsupport::putFile;

TEST(CommitTogether, putsEveryGoodSaveInPlaceAndLeavesAFailedOnesFileWhole)
{
    // A few saves are flushed one by one; many on one file system, with the file system.
    for (const int more : {0, 40}) {
        SCOPED_TRACE(more);
        testsupport::ScratchFolder folder;
        std::filesystem::create_directory(folder.path() / "sub");
        std::vector<std::string> names{"a.htm",    "big.htm", "sub/b.htm",
                                       "gone.htm", "new.htm", "linked.htm"};
        for (int i = 0; i < more; ++i)
            names.push_back("sub/more" + std::to_string(i) + ".htm");
        std::set<std::string> listing{"sub", "gone.htm", "gone.htm/inside", "other-link.htm"};
        for (const std::string &name : names) {
            listing.insert(name);
            if (name != "new.htm")
                putFile(folder.file(name), "old " + name);
        }
        // A file with two links is rewritten in place rather than replaced.
        std::filesystem::create_hard_link(folder.file("linked.htm"), folder.file("other-link.htm"));

        std::vector<files::PendingSave> pending;
        {
            // The big one fails while written, as on a full disk.
            const testsupport::RefusedFileWrites limit(1000);
            for (const std::string &name : names) {
                const std::string bytes =
                    name == "big.htm" ? std::string(5000, 'x') : "new " + name;
                pending.push_back(files::prepareSave(folder.file(name), bytes));
            }
        }
        EXPECT_EQ(pending[1].fault(), EFBIG);
        EXPECT_TRUE(pending[5].inPlace());
        // The rename of this one fails: a folder has taken the file's place.
        std::filesystem::remove(folder.file("gone.htm"));
        std::filesystem::create_directories(folder.path() / "gone.htm" / "inside");

        std::vector<cli::GroupedSave> saves;
        for (files::PendingSave &save : pending)
            saves.emplace_back().save = &save;
        cli::commitTogether(saves, 3);

        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            if (names[i] == "big.htm") {
                EXPECT_EQ(saves[i].fault, EFBIG);
                EXPECT_EQ(fileBytes(folder.file(names[i])), "old big.htm");
            } else if (names[i] == "gone.htm") {
                EXPECT_NE(saves[i].fault, 0);
            } else {
                EXPECT_EQ(saves[i].fault, 0);
                EXPECT_EQ(fileBytes(folder.file(names[i])), "new " + names[i]);
            }
        }
        EXPECT_EQ(fileBytes(folder.file("other-link.htm")), "new linked.htm");
        // No temporary or backup file is left behind, the failed ones' included.
        EXPECT_EQ(testsupport::folderListing(folder.path()), listing);
    }
}

TEST(CommitTogether, aFolderThatCannotBeFlushedFailsItsFiles)
{
    testsupport::ScratchFolder folder;
    putFile(folder.file("page.htm"), "old");
    files::PendingSave save = files::prepareSave(folder.file("page.htm"), "new");
    std::vector<cli::GroupedSave> saves(1);
    saves[0].save = &save;
    saves[0].newEntriesIn = {folder.file("page.htm") + "/missing/"};
    cli::commitTogether(saves, 1);
    EXPECT_EQ(saves[0].fault, ENOTDIR);
}

TEST(CommitTogether, wavesCommittedAtOnceOnOneFileSystemEachPutTheirOwnFilesInPlace)
{
    // Enough saves a wave for the whole file system to be flushed, from several threads at
    // once, each wave with a file whose rename fails.
    constexpr int kWaves = 6;
    constexpr int kFilesEach = 40;
    testsupport::ScratchFolder folder;
    std::vector<std::vector<files::PendingSave>> pending(kWaves);
    for (int wave = 0; wave < kWaves; ++wave) {
        for (int i = 0; i < kFilesEach; ++i) {
            const std::string name = folder.file(std::to_string(wave) + "-" + std::to_string(i));
            putFile(name, "old");
            pending[wave].push_back(files::prepareSave(name, "new " + std::to_string(wave)));
        }
        const std::string gone = folder.file(std::to_string(wave) + "-0");
        std::filesystem::remove(gone);
        std::filesystem::create_directories(gone + "/inside");
    }
    std::vector<std::vector<cli::GroupedSave>> saves(kWaves);
    {
        std::vector<std::jthread> committing;
        for (int wave = 0; wave < kWaves; ++wave) {
            for (files::PendingSave &save : pending[wave])
                saves[wave].emplace_back().save = &save;
            committing.emplace_back([&saves, wave] { cli::commitTogether(saves[wave], 2); });
        }
    }
    for (int wave = 0; wave < kWaves; ++wave) {
        SCOPED_TRACE(wave);
        EXPECT_NE(saves[wave][0].fault, 0);
        for (int i = 1; i < kFilesEach; ++i) {
            EXPECT_EQ(saves[wave][i].fault, 0);
            EXPECT_EQ(fileBytes(folder.file(std::to_string(wave) + "-" + std::to_string(i))),
                      "new " + std::to_string(wave));
        }
    }
    // Nothing but the files and the folders in the failed ones' places.
    EXPECT_EQ(testsupport::folderListing(folder.path()).size(),
              static_cast<std::size_t>(kWaves * (kFilesEach + 1)));
}

// For a child process: the budget once the hard descriptor limit is `count`.
cli::OpenBudget budgetUnderHardLimit(rlim_t count)
{
    const rlimit low{count, count};
    setrlimit(RLIMIT_NOFILE, &low);
    return cli::openBudget(500, 4);
}

TEST(OpenBudget, fitsTheDescriptorLimitAndRaisesItWhenItCan)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 1200)
        GTEST_SKIP() << "descriptor hard limit " << saved.rlim_max;

    rlimit lowered = saved;
    lowered.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Raised as far as the saves need, within the hard limit.
    const cli::OpenBudget budget = cli::openBudget(500, 4);
    EXPECT_EQ(budget.saves, 500u);
    EXPECT_EQ(budget.jobs, 4u);
    EXPECT_EQ(budget.madeAhead, files::UnnamedFileStock::kMostKept);
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    EXPECT_GE(now.rlim_cur, 1500u);
    EXPECT_LT(now.rlim_cur, 1700u);
    setrlimit(RLIMIT_NOFILE, &saved);

    // With a hard limit of 100 fewer saves fit; with one too low for all the workers, fewer
    // run; never none. In a child process: a lowered hard limit cannot always be raised again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const cli::OpenBudget low = budgetUnderHardLimit(100);
            // The saves first: no room is left for files made ahead.
            std::_Exit(low.saves <= 33 && low.saves > 1 && low.jobs == 4 && low.madeAhead == 0 ? 0
                                                                                               : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            const cli::OpenBudget lower = budgetUnderHardLimit(40);
            std::_Exit(lower.jobs < 4 && lower.jobs >= 1 && lower.saves >= 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            const cli::OpenBudget none = budgetUnderHardLimit(8);
            std::_Exit(none.saves == 1 && none.jobs == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
