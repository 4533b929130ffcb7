// Paths through an open folder's descriptor, looked up from the folder itself.
#include "files/placeat.h"

#include "files/folderhandle.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One path and the pair it must split into. A row with AT_FDCWD expects the whole path back
// unchanged as the name, so the *at call made with it behaves like a plain lookup.
struct PlaceCase
{
    const char *intent;
    std::string path;
    int folder; // AT_FDCWD: the path is looked up as it is
    std::string name;
};

TEST(PlaceAtTest, SplitsOnlyPathsThroughADescriptor)
{
    // "/proc/self/fd/12/sub/a.htm" gives 12 and "sub/a.htm": only the part up to the slash after
    // the number is taken off. When nothing follows that slash, as in "/proc/self/fd/7/", the name
    // is "." because an *at call fails on an empty name.
    const PlaceCase cases[] = {
        {"nominal: a name in the folder", "/proc/self/fd/5/a.htm", 5, "a.htm"},
        {"nominal: a name below it", "/proc/self/fd/12/sub/a.htm", 12, "sub/a.htm"},
        {"nominal: the folder itself", "/proc/self/fd/7/", 7, "."},
        {"robustness: the descriptor itself is a link", "/proc/self/fd/7", AT_FDCWD,
         "/proc/self/fd/7"},
        {"robustness: a leading zero names no descriptor", "/proc/self/fd/07/a", AT_FDCWD,
         "/proc/self/fd/07/a"},
        {"robustness: no number", "/proc/self/fd//a", AT_FDCWD, "/proc/self/fd//a"},
        {"robustness: not a number", "/proc/self/fd/x/a", AT_FDCWD, "/proc/self/fd/x/a"},
        {"robustness: too long a number", "/proc/self/fd/1234567890/a", AT_FDCWD,
         "/proc/self/fd/1234567890/a"},
        {"robustness: another process's", "/proc/1/fd/5/a", AT_FDCWD, "/proc/1/fd/5/a"},
        {"nominal: an ordinary path", "/tmp/a.htm", AT_FDCWD, "/tmp/a.htm"},
        {"nominal: a relative path", "a.htm", AT_FDCWD, "a.htm"},
        {"early endings: the prefix alone", "/proc/self/fd/", AT_FDCWD, "/proc/self/fd/"},
        {"early endings: a number without a name", "/proc/self/fd/3", AT_FDCWD, "/proc/self/fd/3"},
    };
    for (const PlaceCase &row : cases) {
        const files::PlaceAt place = files::placeAt(row.path);
        EXPECT_EQ(place.folder, row.folder) << row.intent;
        EXPECT_EQ(std::string(place.name), row.name) << row.intent;
    }
}

// The system's own lookup through /proc is the oracle: the *at calls find the same files, and
// fail the same way.
TEST(PlaceAtTest, FindsWhatTheLookupThroughProcFinds)
{
    testsupport::ScratchFolder scratch;
    const std::filesystem::path root = scratch.path();
    std::filesystem::create_directories(root / "sub");
    std::ofstream(root / "a.htm") << "a";
    std::ofstream(root / "sub" / "b.htm") << "b";
    // The target is relative, so it is resolved from the folder that holds the link.
    std::filesystem::create_symlink("a.htm", root / "link.htm");
    int fault = 0;
    // The handle has to stay alive through the whole test, as the paths made from it go through
    // its descriptor.
    const auto folder = files::FolderHandle::open(root.string(), fault);
    ASSERT_TRUE(folder) << fault;
    for (const char *name :
         {"a.htm", "sub/b.htm", "link.htm", "missing.htm", "", "sub/", "sub/../a.htm"}) {
        const std::string path = folder->pathOf(name);
        struct stat expected
        {
        };
        struct stat found
        {
        };
        // stat follows a final link, as an open without O_NOFOLLOW does, so for link.htm both
        // sides reach the inode of a.htm.
        const int expectedResult = ::stat(path.c_str(), &expected);
        // errno means something only after a failure, and it is read here before openPlace can
        // change it.
        const int expectedError = expectedResult == 0 ? 0 : errno;
        // Reading is the one access that also opens folders, which "sub/" needs.
        const int fd = files::openPlace(path, O_RDONLY | O_CLOEXEC);
        const int error = fd < 0 ? errno : 0;
        EXPECT_EQ(fd >= 0, expectedResult == 0) << name;
        EXPECT_EQ(error, expectedError) << name;
        if (fd >= 0) {
            ASSERT_EQ(fstat(fd, &found), 0);
            EXPECT_EQ(found.st_ino, expected.st_ino) << name;
            ::close(fd);
        }
    }
    // A rename and an unlink through the folder change the folder itself.
    ASSERT_EQ(files::renamePlace(folder->pathOf("a.htm"), folder->pathOf("sub/c.htm")), 0);
    EXPECT_TRUE(std::filesystem::exists(root / "sub" / "c.htm"));
    EXPECT_FALSE(std::filesystem::exists(root / "a.htm"));
    ASSERT_EQ(files::unlinkPlace(folder->pathOf("sub/c.htm")), 0);
    EXPECT_FALSE(std::filesystem::exists(root / "sub" / "c.htm"));
    // The name is already gone, so this call must fail, and its errno is checked before anything
    // else can overwrite it.
    EXPECT_NE(files::unlinkPlace(folder->pathOf("sub/c.htm")), 0);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
