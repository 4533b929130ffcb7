// The registry of temporary files that an interrupt deletes.
#include "files/temporaryfiles.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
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

namespace {

std::size_t openDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

struct stat statusOfDescriptor(int fd)
{
    struct stat info
    {
    };
    fstat(fd, &info);
    return info;
}

TEST(TemporaryFiles, aStockGivesEachFolderAndModeFilesOfTheirOwnAndLeavesNoneOpen)
{
    testsupport::ScratchFolder dir;
    const std::string plain = dir.file("plain") + "/";
    const std::string grouped = dir.file("grouped") + "/";
    std::filesystem::create_directory(plain);
    std::filesystem::create_directory(grouped);
    // New files in a set-group-ID folder get its group: where a file was made shows.
    constexpr gid_t kOtherGroup = 40001;
    if (chown(grouped.c_str(), static_cast<uid_t>(-1), kOtherGroup) != 0 ||
        chmod(grouped.c_str(), 02755) != 0)
        GTEST_SKIP() << "cannot give a folder another group here";
    const std::size_t before = openDescriptors();
    {
        const files::UnnamedFileStock stock(files::UnnamedFileStock::kMostKept);
        std::set<ino_t> inodes;
        for (int i = 0; i < 60; ++i) {
            const int fd = files::createUnnamedFile(plain, 0640);
            ASSERT_GE(fd, 0);
            const struct stat made = statusOfDescriptor(fd);
            EXPECT_EQ(made.st_mode & 07777, 0640u);
            EXPECT_NE(made.st_gid, kOtherGroup);
            inodes.insert(made.st_ino);
            ASSERT_EQ(files::linkUnnamedFile(fd, plain + std::to_string(i)), 0);
            ::close(fd);
        }
        EXPECT_EQ(inodes.size(), 60u) << "each file a new one";
        EXPECT_GT(openDescriptors(), before) << "a long run of files made ahead";

        // Another mode in the same folder, then another folder.
        const int other = files::createUnnamedFile(plain, 0600);
        ASSERT_GE(other, 0);
        EXPECT_EQ(statusOfDescriptor(other).st_mode & 07777, 0600u);
        ::close(other);
        const int elsewhere = files::createUnnamedFile(grouped, 0640);
        ASSERT_GE(elsewhere, 0);
        EXPECT_EQ(statusOfDescriptor(elsewhere).st_gid, kOtherGroup);
        ASSERT_EQ(files::linkUnnamedFile(elsewhere, grouped + "page.htm"), 0);
        ::close(elsewhere);
    }
    EXPECT_EQ(openDescriptors(), before) << "what was made ahead is gone with the stock";
    EXPECT_EQ(testsupport::folderListing(plain).size(), 60u);
    EXPECT_EQ(testsupport::folderListing(grouped), std::set<std::string>{"page.htm"});
}

} // namespace
