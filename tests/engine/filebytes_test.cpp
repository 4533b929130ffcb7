/*
 * Reads files back through readFileBytes and checks when the bytes are mapped, when a path is
 * refused, and what mappedFileAt answers for an address. The mapping tests move the result out of
 * its optional first, because detaching and the address lookup have to go on working for the moved
 * object. Files live in a scratch folder, and kMapFromBytes sets the size that makes a file large.
 */
#include "engine/filebytes.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace {

TEST(FileBytes, smallFilesAreReadAndLargeOnesMappedWithTheSameBytes)
{
    testsupport::ScratchFolder folder;
    std::string large;
    // The running number makes the lines differ, so bytes taken from the wrong offset would not
    // compare equal.
    for (int i = 0; large.size() < engine::kMapFromBytes; ++i)
        large += "<p>" + std::to_string(i) + "\xE0\r\n";
    const struct
    {
        std::string bytes;
        bool mapped;
    } cases[] = {{"", false}, {"<p>small\n", false}, {large, true}};
    for (const auto &c : cases) {
        const std::string path = folder.file("page.htm");
        testsupport::putFile(path, c.bytes);
        std::optional<engine::FileBytes> read = engine::readFileBytes(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->isMapped(), c.mapped);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole large file.
        EXPECT_TRUE(read->view() == c.bytes);

        // Detached bytes stay as they were when the file changes.
        engine::FileBytes moved = std::move(*read);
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
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a blocking
    // open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // This path uses a plain file as if it were a folder, so the lookup fails before its last name
    // is reached.
    const std::string underFile = folder.file("plain") + "/page.htm";
    testsupport::putFile(folder.file("plain"), "x");
    for (const std::string &path :
         {fifo, folder.path().string(), underFile, folder.file("missing")}) {
        // Reset for each path, so a nonzero value must come from this very call.
        int fault = 0;
        EXPECT_FALSE(engine::readFileBytes(path, &fault).has_value()) << path;
        EXPECT_NE(fault, 0) << path;
    }
}

TEST(FileBytes, aMappedFileIsKnownByItsBytesAddressesWhileMapped)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("large.htm");
    testsupport::putFile(path, std::string(engine::kMapFromBytes, 'x'));
    std::optional<engine::FileBytes> read = engine::readFileBytes(path);
    ASSERT_TRUE(read.has_value() && read->isMapped());
    engine::FileBytes bytes = std::move(*read); // moved, still known
    const std::string_view view = bytes.view();
    // Fatal on null, because the next line builds a string from the pointer.
    ASSERT_NE(engine::mappedFileAt(view.data()), nullptr);
    EXPECT_EQ(std::string(engine::mappedFileAt(view.data())), path);
    EXPECT_EQ(engine::mappedFileAt(view.data() + view.size() - 1),
              engine::mappedFileAt(view.data()));
    // The known range is half open: the byte one past the end and the one before the start belong
    // to no file.
    EXPECT_EQ(engine::mappedFileAt(view.data() + view.size()), nullptr);
    EXPECT_EQ(engine::mappedFileAt(view.data() - 1), nullptr);
    bytes.detach();
    // The old address serves only as a lookup key here; the view must not be read after the
    // detach.
    EXPECT_EQ(engine::mappedFileAt(view.data()), nullptr);
}

TEST(FileBytes, withEveryMappingSlotTakenAFileIsReadNotMapped)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("large.htm");
    testsupport::putFile(path, std::string(engine::kMapFromBytes, 'y'));
    // Keeps each mapping alive, so its slot stays taken until the vector lets it go.
    std::vector<engine::FileBytes> held;
    for (;;) {
        std::optional<engine::FileBytes> read = engine::readFileBytes(path);
        ASSERT_TRUE(read.has_value());
        if (!read->isMapped()) {
            EXPECT_TRUE(read->view() == std::string(engine::kMapFromBytes, 'y'));
            break;
        }
        EXPECT_NE(engine::mappedFileAt(read->view().data()), nullptr)
            << "every mapping can be found by a fault's address";
        held.push_back(std::move(*read));
        // Bounds the loop, which otherwise ends only when a read comes back unmapped.
        ASSERT_LT(held.size(), 10000u) << "the mappings are never refused";
    }
    EXPECT_FALSE(held.empty());
    held.pop_back(); // one slot given back: large files are mapped again
    EXPECT_TRUE(engine::readFileBytes(path)->isMapped());
}

} // namespace
