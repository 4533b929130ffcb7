#include "cli/groupcommit.h"

#include "engine/atomicfile.h"

#include "tests/support/filesizelimit.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using testsupport::fileBytes;
using testsupport::putFile;

TEST(CommitTogether, putsEveryGoodSaveInPlaceAndLeavesAFailedOnesFileWhole)
{
    testsupport::ScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    const std::vector<std::string> names{"a.htm", "big.htm", "sub/b.htm", "gone.htm", "new.htm"};
    for (const std::string &name : names) {
        if (name != "new.htm")
            putFile(folder.file(name), "old " + name);
    }

    std::vector<engine::PendingSave> pending;
    {
        // The big one fails while written, as on a full disk.
        const testsupport::FileSizeLimit limit(1000);
        for (const std::string &name : names) {
            const std::string bytes = name == "big.htm" ? std::string(5000, 'x') : "new " + name;
            pending.push_back(engine::prepareSave(folder.file(name), bytes));
        }
    }
    EXPECT_EQ(pending[1].fault(), EFBIG);
    // The rename of this one fails: a folder has taken the file's place.
    std::filesystem::remove(folder.file("gone.htm"));
    std::filesystem::create_directories(folder.path() / "gone.htm" / "inside");

    std::vector<cli::GroupedSave> saves;
    for (engine::PendingSave &save : pending)
        saves.push_back({&save, {}});
    cli::commitTogether(saves, 3);

    EXPECT_EQ(saves[0].fault, 0);
    EXPECT_EQ(saves[1].fault, EFBIG);
    EXPECT_EQ(saves[2].fault, 0);
    EXPECT_NE(saves[3].fault, 0);
    EXPECT_EQ(saves[4].fault, 0);
    EXPECT_EQ(fileBytes(folder.file("a.htm")), "new a.htm");
    EXPECT_EQ(fileBytes(folder.file("big.htm")), "old big.htm");
    EXPECT_EQ(fileBytes(folder.file("sub/b.htm")), "new sub/b.htm");
    EXPECT_EQ(fileBytes(folder.file("new.htm")), "new new.htm");
    // No temporary file is left behind, the failed ones' included.
    EXPECT_EQ(testsupport::folderListing(folder.path()),
              (std::set<std::string>{"a.htm", "big.htm", "gone.htm", "gone.htm/inside", "new.htm",
                                     "sub", "sub/b.htm"}));
}

TEST(CommitTogether, aFolderThatCannotBeFlushedFailsItsFiles)
{
    testsupport::ScratchFolder folder;
    putFile(folder.file("page.htm"), "old");
    engine::PendingSave save = engine::prepareSave(folder.file("page.htm"), "new");
    std::vector<cli::GroupedSave> saves{{&save, {folder.file("page.htm") + "/missing/"}}};
    cli::commitTogether(saves, 1);
    EXPECT_EQ(saves[0].fault, ENOTDIR);
}

// For a child process: the saves allowed once the hard descriptor limit is `count`.
std::size_t allowedUnderHardLimit(rlim_t count)
{
    const rlimit low{count, count};
    setrlimit(RLIMIT_NOFILE, &low);
    return cli::openSavesAllowed(500, 4);
}

TEST(OpenSavesAllowed, fitsTheDescriptorLimitAndRaisesItWhenItCan)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 1200)
        GTEST_SKIP() << "descriptor hard limit " << saved.rlim_max;

    rlimit lowered = saved;
    lowered.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Raised as far as the saves need, within the hard limit.
    EXPECT_EQ(cli::openSavesAllowed(500, 4), 500u);
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    EXPECT_GE(now.rlim_cur, 1000u);
    EXPECT_LT(now.rlim_cur, 1200u);
    setrlimit(RLIMIT_NOFILE, &saved);

    // With a hard limit of 100 fewer fit, but never none (the function returns at least 1). In a
    // child process: a lowered hard limit cannot always be raised again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(allowedUnderHardLimit(100) <= 50 ? 0 : 1), testing::ExitedWithCode(0),
                "");
    EXPECT_EXIT(std::_Exit(allowedUnderHardLimit(8) == 1 ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace
