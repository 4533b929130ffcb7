// A folder's listing rules out what a cut-short save leaves only while the folder is as listed.
#include "files/folderlisting.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(LeftoverNameTest, TellsTheNamesOfLeftoversApart)
{
    const struct
    {
        const char *name;
        bool leftover;
    } cases[] = {
        {".a.htm.quorvel-12.bak", true},
        {".a.htm.quorvel-12.new", true},
        {".cut-name.quorvel-98765.bak", true},
        {"a.htm", false},
        {".a.htm.bak", false},
        {"a.htm.quorvel-12.bak", false}, // ours all start with a dot
        {".a.htm.quorvel-12.bak.htm", false},
        {".htaccess", false},
        {".a.htm.AbC123", false}, // a temporary file: gone with its program or removed by it
    };
    for (const auto &row : cases)
        EXPECT_EQ(files::mayBeLeftoverName(row.name), row.leftover) << row.name;
}

class FolderListingTest : public ::testing::Test
{
protected:
    FolderListingTest()
    {
        fs::create_directory(m_scratch.path() / "site");
        testsupport::putFile(m_scratch.file("site/a.htm"), "a");
    }
    ~FolderListingTest() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int openSite()
    {
        m_fd = ::open(m_scratch.file("site").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return m_fd;
    }

    // Past the step of the clock that stamps the folder's changes.
    static void letTheFolderSettle() { std::this_thread::sleep_for(std::chrono::seconds(3)); }

    testsupport::ScratchFolder m_scratch;
    int m_fd = -1;
};

TEST_F(FolderListingTest, AFolderJustChangedRulesNothingOut)
{
    const files::FolderListing listing(openSite());
    EXPECT_FALSE(listing.rulesOutLeftovers(m_fd));
}

TEST_F(FolderListingTest, ASettledFolderRulesOutLeftoversUntilItChanges)
{
    if (!files::stampsChangesAtOnce(openSite()))
        GTEST_SKIP() << "the scratch folder's file system is not one whose listings count";
    letTheFolderSettle();
    files::FolderListing listing(m_fd);
    listing.note("a.htm");
    EXPECT_TRUE(listing.rulesOutLeftovers(m_fd));

    files::FolderListing showingOne(m_fd);
    showingOne.note("a.htm");
    showingOne.note(".a.htm.quorvel-7.bak");
    EXPECT_FALSE(showingOne.rulesOutLeftovers(m_fd)) << "a listing that shows one";

    const int other = ::open(m_scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(listing.rulesOutLeftovers(other)) << "another folder";
    ::close(other);

    // As a run cut short leaves one beside a.htm after the listing.
    testsupport::putFile(m_scratch.file("site/.a.htm.quorvel-7.bak"), "old");
    EXPECT_FALSE(listing.rulesOutLeftovers(m_fd)) << "a name added since";
}

} // namespace
