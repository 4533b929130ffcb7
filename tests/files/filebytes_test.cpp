/*
 * Checks the two ways a file's bytes come into memory: copied when small, mapped from
 * kMapFromBytes on, with the same view either way. While a file is mapped, its path can be found
 * from any address in its bytes, which has to survive a move and end with detach. Mappings are
 * limited in number, and once they are used up a large file is copied instead of refused. Failure
 * is an empty optional with a nonzero fault.
 */
#include "files/filebytes.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace {

TEST(FileBytes, smallFilesAreReadAndLargeOnesMappedWithTheSameBytes)
{
    testsupport::ScratchFolder folder;
    std::string large;
    // The count makes the lines differ, so misplaced parts would show. 0xE0 followed by CR is not
    // valid UTF-8, so only untouched bytes compare equal.
    for (int i = 0; large.size() < files::kMapFromBytes; ++i)
        large += "<p>" + std::to_string(i) + "\xE0\r\n";
    const struct
    {
        std::string bytes;
        bool mapped;
    } cases[] = {{"", false}, {"<p>small\n", false}, {large, true}};
    for (const auto &c : cases) {
        const std::string path = folder.file("page.htm");
        testsupport::putFile(path, c.bytes);
        std::optional<files::FileBytes> read = files::readFileBytes(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->isMapped(), c.mapped);
        EXPECT_TRUE(read->view() == c.bytes);

        // Detached bytes stay as they were when the file changes.
        files::FileBytes moved = std::move(*read);
        // Detaching has to come before the file changes: a mapping follows its file, and reading
        // past the end of a shortened one faults.
        moved.detach();
        testsupport::putFile(path, "changed");
        EXPECT_FALSE(moved.isMapped());
        EXPECT_TRUE(moved.view() == c.bytes);
    }
}

TEST(FileBytes, refusesWhatReadWholeFileRefusesWithoutBlocking)
{
    testsupport::ScratchFolder folder;
    const std::string fifo = folder.file("fifo");
    // A plain open of a FIFO for reading waits for a writer. None comes here, so a blocking open
    // would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string underFile = folder.file("plain") + "/page.htm";
    testsupport::putFile(folder.file("plain"), "x");
    for (const std::string &path :
         {fifo, folder.path().string(), underFile, folder.file("missing")}) {
        int fault = 0;
        EXPECT_FALSE(files::readFileBytes(path, &fault).has_value()) << path;
        EXPECT_NE(fault, 0) << path;
    }
}

TEST(FileBytes, aMappedFileIsKnownByItsBytesAddressesWhileMapped)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("large.htm");
    // Exactly kMapFromBytes long: the limit itself already counts as large.
    testsupport::putFile(path, std::string(files::kMapFromBytes, 'x'));
    std::optional<files::FileBytes> read = files::readFileBytes(path);
    ASSERT_TRUE(read.has_value() && read->isMapped());
    files::FileBytes bytes = std::move(*read); // moved, still known
    const std::string_view view = bytes.view();
    // Has to stop the test on null, since the next line builds a string from the pointer.
    ASSERT_NE(files::mappedFileAt(view.data()), nullptr);
    EXPECT_EQ(std::string(files::mappedFileAt(view.data())), path);
    EXPECT_EQ(files::mappedFileAt(view.data() + view.size() - 1), files::mappedFileAt(view.data()));
    // The known range is half-open: the last byte belongs to it, the address after it does not.
    EXPECT_EQ(files::mappedFileAt(view.data() + view.size()), nullptr);
    EXPECT_EQ(files::mappedFileAt(view.data() - 1), nullptr);
    bytes.detach();
    // The view dangles by now; its address is only looked up, never read through.
    EXPECT_EQ(files::mappedFileAt(view.data()), nullptr);
}

TEST(FileBytes, withEveryMappingSlotTakenAFileIsReadNotMapped)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("large.htm");
    testsupport::putFile(path, std::string(files::kMapFromBytes, 'y'));
    // Keeps each mapping alive past its turn of the loop, so that the slots run out.
    std::vector<files::FileBytes> held;
    for (;;) {
        std::optional<files::FileBytes> read = files::readFileBytes(path);
        ASSERT_TRUE(read.has_value());
        if (!read->isMapped()) {
            EXPECT_TRUE(read->view() == std::string(files::kMapFromBytes, 'y'));
            break;
        }
        EXPECT_NE(files::mappedFileAt(read->view().data()), nullptr)
            << "every mapping can be found by a fault's address";
        held.push_back(std::move(*read));
        ASSERT_LT(held.size(), 10000u) << "the mappings are never refused";
    }
    EXPECT_FALSE(held.empty());
    held.pop_back(); // one slot given back: large files are mapped again
    // The temporary result gives its slot back at the end of this statement.
    EXPECT_TRUE(files::readFileBytes(path)->isMapped());
}

} // namespace
