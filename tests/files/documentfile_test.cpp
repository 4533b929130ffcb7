/*
 * Pins down how text travels between disk and document: bytes are split into blocks at CR, LF or
 * CR LF, held in a MemoryDocument and joined with CR LF when saved. The document tests go through
 * real files in a scratch folder, so the bytes compared are those on disk. For failures they look
 * at both sides: the FileError the caller gets, and the document or old file, which must be as it
 * was before the call. The last test goes below the document to writeFileAtomically, where links
 * and permissions matter.
 */
#include "engine/memorydocument.h"
#include "engine/textblocks.h"
#include "files/atomicfile.h"
#include "files/documentfile.h"
#include "files/fileerror.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;
using namespace files;
using testsupport::ScratchFolder;

namespace {

// Reads and writes under different names, so the result cannot be the input left untouched. Later
// calls with the same folder replace the earlier "out".
std::string roundTrip(const ScratchFolder &dir, const std::string &bytes)
{
    testsupport::putFile(dir.file("in"), bytes);
    MemoryDocument document;
    loadDocument(document, dir.file("in"));
    saveDocument(document, dir.file("out"));
    return testsupport::fileBytes(dir.file("out"));
}

} // namespace

// There is one block more than there are breaks, so empty input gives one empty block. "\n\r\n\r"
// is LF, CR LF and CR: three breaks, four blocks. CR LF counts once, but LF CR counts twice.
TEST(SplitIntoBlocks, EachBreakFormEndsOneLine)
{
    struct Case
    {
        std::string bytes;
        std::vector<std::string> blocks;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\r\rb", {"a", "", "b"}},
        {"\n\r\n\r", {"", "", "", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("\0\r\n", 3), {std::string(1, '\0'), ""}},
        // Breaks past the first sixteen bytes, where the search goes a block at a time.
        {std::string(20, 'x') + "\r" + std::string(17, 'y') + "\r\n" + std::string(33, 'z'),
         {std::string(20, 'x'), std::string(17, 'y'), std::string(33, 'z')}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(splitIntoBlocks(c.bytes), c.blocks) << c.bytes;
        // The joined text may differ from the input and must still split alike: "a\n\rb" becomes
        // a, CR LF, CR LF, b.
        const std::string crlf = joinBlocks(c.blocks);
        EXPECT_EQ(splitIntoBlocks(crlf), c.blocks) << "CR LF form splits the same";
    }
}

TEST(DocumentFile, LoadAndSaveKeepEveryByteAndUseCrLf)
{
    ScratchFolder dir;
    EXPECT_EQ(roundTrip(dir, ""), "");
    EXPECT_EQ(roundTrip(dir, "a\nb"), "a\r\nb");
    EXPECT_EQ(roundTrip(dir, "a\r\nb\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(roundTrip(dir, "a\r\rb"), "a\r\n\r\nb");

    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        // A lone CR or LF would come back as CR LF, so both are left out; the other 254 values
        // must survive as they are.
        if (byte != '\r' && byte != '\n')
            everyByte += static_cast<char>(byte);
    }
    // The right side is built before the append, so this gives 254 + 2 + 254 = 510 bytes.
    everyByte += "\r\n" + everyByte;
    EXPECT_EQ(roundTrip(dir, everyByte), everyByte);
}

TEST(DocumentFile, UnreadableFilesRaiseOpenErrorAndLeaveTheDocument)
{
    ScratchFolder dir;
    testsupport::putFile(dir.file("regular"), "x");
    MemoryDocument document = MemoryDocument::fromText("kept");
    for (const std::string &path :
         {dir.file("missing"), dir.file(""), dir.file("regular") + "/below"}) {
        try {
            loadDocument(document, path);
            // Without this, a load that raised nothing would skip the checks in the handler and
            // pass.
            ADD_FAILURE() << "no error for " << path;
        } catch (const FileError &error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
            EXPECT_EQ(error.kind(), FileError::Kind::Open);
        }
        EXPECT_EQ(document.text(), "kept");
    }
}

TEST(DocumentFile, AFailedSaveRaisesCreateErrorAndLeavesTheOldFileWhole)
{
    ScratchFolder dir;
    testsupport::putFile(dir.file("regular"), "old");
    mkdir(dir.file("folder").c_str(), 0755);
    // Read-only marks hold for root too, although root's writes pass every access check.
    testsupport::putFile(dir.file("readonly.htm"), "old");
    // A rename needs write permission on the folder, not on the file it replaces, so the system
    // alone would not refuse this one.
    chmod(dir.file("readonly.htm").c_str(), 0444);
    mkdir(dir.file("locked").c_str(), 0755);
    chmod(dir.file("locked").c_str(), 0555);
    const MemoryDocument document = MemoryDocument::fromText("new");
    for (const std::string &path : {dir.file("regular") + "/below", dir.file("folder"),
                                    dir.file("readonly.htm"), dir.file("locked/new.htm")}) {
        try {
            saveDocument(document, path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const FileError &error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + path);
        }
    }
    chmod(dir.file("locked").c_str(), 0755);
    EXPECT_EQ(testsupport::fileBytes(dir.file("regular")), "old");
    EXPECT_EQ(testsupport::fileBytes(dir.file("readonly.htm")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.file("locked/new.htm")));
    // A default-made iterator is the end, so equality means an empty folder.
    EXPECT_EQ(std::filesystem::directory_iterator(dir.file("folder")),
              std::filesystem::directory_iterator())
        << "no temporary file is left behind";
}

TEST(AtomicFile, ReplacingKeepsPermissionsAndFollowsLinks)
{
    ScratchFolder dir;
    testsupport::putFile(dir.file("page.htm"), "old");
    chmod(dir.file("page.htm").c_str(), 0640);
    // The link's target is relative, so it counts from the link's folder, not from the working
    // directory.
    ASSERT_EQ(symlink("page.htm", dir.file("link.htm").c_str()), 0);

    ASSERT_TRUE(writeFileAtomically(dir.file("link.htm"), "new"));
    EXPECT_EQ(testsupport::fileBytes(dir.file("page.htm")), "new");
    struct stat info
    {
    };
    // lstat looks at the link itself; a rename onto the link's name would have put a plain file
    // here.
    ASSERT_EQ(lstat(dir.file("link.htm").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat(dir.file("page.htm").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir.file("")))
        ++entries;
    // The page and its link; a temporary file left over would make three.
    EXPECT_EQ(entries, 2);
}
