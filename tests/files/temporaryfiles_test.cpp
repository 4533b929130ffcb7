// The registry of temporary files that an interrupt deletes.
#include "files/temporaryfiles.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// For a child process, as afterwards no temporary file can be made: creates `count` temporary
// files in `folder`, forgets every hundredth (as a commit does), deletes the others as an
// interrupt does and tells whether exactly the forgotten ones are left, and no file can be
// made after.
bool leavesOnlyTheForgotten(const std::filesystem::path &folder, std::size_t count)
{
    const std::string prefix = folder.string() + "/";
    std::set<std::string> kept;
    for (std::size_t i = 0; i < count; ++i) {
        std::string path;
        int registration = -1;
        const int fd = files::createTemporaryFile(prefix, "page.htm", "", path, registration);
        if (fd < 0 || registration < 0)
            return false;
        ::close(fd);
        if (i % 100 == 0) {
            files::forgetTemporaryFile(registration);
            kept.insert(path.substr(prefix.size()));
        }
    }
    files::removeTemporaryFiles();
    std::string path;
    int registration = -1;
    const bool noneAfter =
        files::createTemporaryFile(prefix, "late.htm", "", path, registration) < 0;
    return noneAfter && testsupport::folderListing(folder) == kept;
}

TEST(TemporaryFiles, anInterruptDeletesEveryRegisteredFileOfALargeBatchAndKeepsTheForgotten)
{
    // As many as the waves of a large batch hold at once.
    const std::size_t count = files::temporaryFileCapacity() - 16;
    ASSERT_GE(count, 2000u);
    testsupport::ScratchFolder folder;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(leavesOnlyTheForgotten(folder.path(), count) ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

TEST(TemporaryFiles, anUnnamedFileIsLinkedUnderAFreeNameAndNeverOverAnother)
{
    testsupport::ScratchFolder dir;
    const std::string prefix = dir.path().string() + "/";
    const int fd = files::createUnnamedFile(prefix);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ours", 4), 4);
    testsupport::putFile(dir.file("taken.htm"), "theirs");

    EXPECT_EQ(files::linkUnnamedFile(fd, dir.file("taken.htm")), EEXIST);
    EXPECT_EQ(files::linkUnnamedFile(fd, dir.file("missing/page.htm")), ENOENT);
    // Neither failure changes how the next link is made.
    EXPECT_EQ(files::linkUnnamedFile(fd, dir.file("page.htm")), 0);
    ::close(fd);
    EXPECT_EQ(testsupport::fileBytes(dir.file("taken.htm")), "theirs");
    EXPECT_EQ(testsupport::fileBytes(dir.file("page.htm")), "ours");
    EXPECT_EQ(testsupport::folderListing(dir.path()),
              (std::set<std::string>{"page.htm", "taken.htm"}));
}

} // namespace
