// The two-phase save: prepare, then commit or abort; and the one-call and streaming forms on it.
#include "files/atomicfile.h"
#include "files/filefault.h"
#include "tests/support/refusedwrites.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace files;
using testsupport::fileBytes;
using testsupport::folderListing;
using testsupport::putFile;
using testsupport::ScratchFolder;

// Takes saves through each ending: committed, aborted, and dropped with neither call. The new
// bytes are written during the preparation, but the name keeps its old content until the commit.
TEST(PendingSave, nothingChangesUntilCommitAndAbortLeavesNoTrace)
{
    ScratchFolder dir;
    putFile(dir.file("page.htm"), "old");

    PendingSave committed = prepareSave(dir.file("page.htm"), "new");
    ASSERT_FALSE(committed.failed());
    // The next check depends on this. A file with a second link is rewritten in place, and then
    // its content changes during the preparation, before any commit.
    EXPECT_FALSE(committed.inPlace());
    EXPECT_EQ(fileBytes(dir.file("page.htm")), "old") << "prepared only";
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"})
        << "the new file has no name until the commit";
    EXPECT_EQ(committed.folder(), dir.file(""));
    ASSERT_TRUE(committed.commit());
    EXPECT_EQ(fileBytes(dir.file("page.htm")), "new");
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"});

    {
        PendingSave aborted = prepareSave(dir.file("page.htm"), "newer");
        aborted.abort();
        EXPECT_FALSE(aborted.commit()) << "an aborted save stays aborted";
    }
    {
        // Neither committed nor aborted: the destructor runs at the closing brace and has to
        // discard the bytes, so other.htm never appears.
        PendingSave dropped = prepareSave(dir.file("other.htm"), "never");
    }
    EXPECT_EQ(fileBytes(dir.file("page.htm")), "new");
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"});
}

// The order is what protects a group: the data of every file first, then the names, then the
// folder. A name that reached the disk before its data could lead to an empty or partial file
// after a crash.
TEST(PendingSave, aGroupCommitsWithTheCallersSyncs)
{
    ScratchFolder dir;
    std::vector<PendingSave> saves;
    for (const char *name : {"a.htm", "b.htm", "c.htm"}) {
        putFile(dir.file(name), "old");
        saves.push_back(prepareSave(dir.file(name), std::string("new ") + name));
    }
    for (PendingSave &save : saves)
        ASSERT_TRUE(save.syncData());
    // Both syncs are turned off because the caller does them: three files cost three data syncs
    // and one folder sync, not three of each.
    for (PendingSave &save : saves)
        ASSERT_TRUE(save.commit({.data = false, .folder = false}));
    // One call is enough only because all the saves share this folder. The path can still be asked
    // for after the commit.
    EXPECT_EQ(syncFolder(saves.front().folder()), 0);
    EXPECT_EQ(fileBytes(dir.file("a.htm")), "new a.htm");
    EXPECT_EQ(fileBytes(dir.file("c.htm")), "new c.htm");
    EXPECT_EQ(folderListing(dir.path()), (std::set<std::string>{"a.htm", "b.htm", "c.htm"}));
}

TEST(PendingSave, streamsPiecesAndKeepsPermissions)
{
    ScratchFolder dir;
    // These 26 bytes are more than the 11 written below, so a tail of the old content would show
    // in the comparison.
    putFile(dir.file("page.htm"), "old content that is longer");
    chmod(dir.file("page.htm").c_str(), 0640);
    PendingSave save(dir.file("page.htm"));
    // An empty piece has to succeed and add nothing; it does not end the stream.
    for (const char *piece : {"<p>", "", "one", "\r\n", "two"})
        ASSERT_TRUE(save.write(piece));
    // No finish() comes before this, so the commit has to complete the written content itself.
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(fileBytes(dir.file("page.htm")), "<p>one\r\ntwo");
    struct stat info
    {
    };
    ASSERT_EQ(stat(dir.file("page.htm").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(PendingSave, roomReservedForALargeFileKeepsNothingPastItsEnd)
{
    // More room expected than written, less, and a write past the size limit after a
    // reservation beyond it: the content is exact, the file holds no room past its end, and a
    // refused write leaves the old file whole.
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    constexpr std::size_t kMegabyte = 1 << 20;
    for (const std::size_t expected : {8 * kMegabyte, kMegabyte}) {
        SCOPED_TRACE(expected);
        putFile(page, "old");
        PendingSave save(page);
        save.expectBytes(expected);
        // 2,097,275 bytes lie between the two reservations of 8 and 1 megabytes. The odd 123 keeps
        // the end off a block boundary.
        const std::string content(2 * kMegabyte + 123, 'x');
        // Makes 21 writes; substr cuts the last one to the 97,275 bytes that remain.
        for (std::size_t at = 0; at < content.size(); at += 100'000)
            ASSERT_TRUE(save.write(std::string_view(content).substr(at, 100'000)));
        ASSERT_TRUE(save.commit());
        EXPECT_TRUE(fileBytes(page) == content);
        struct stat info
        {
        };
        // st_blocks counts units of 512 bytes whatever the file system's block size. Had the 8
        // megabytes stayed reserved, the sum would be 8,388,608, far over the 2,162,811 allowed
        // below.
        ASSERT_EQ(stat(page.c_str(), &info), 0);
        // A block or so past the end at most, as any file of that length may hold.
        EXPECT_LE(static_cast<std::uint64_t>(info.st_blocks) * 512, content.size() + 64 * 1024);
    }
    putFile(page, "old");
    {
        // Declared before the save, so the limit still holds while the save is destroyed, and ends
        // with this block.
        const testsupport::RefusedFileWrites limit(kMegabyte);
        PendingSave save(page);
        save.expectBytes(4 * kMegabyte);
        // The reservation of 4 megabytes is over the limit, yet it must not fail the save: this
        // half megabyte fits. The next write would reach one and a half and is refused.
        EXPECT_TRUE(save.write(std::string(kMegabyte / 2, 'y')));
        EXPECT_FALSE(save.write(std::string(kMegabyte, 'y')));
        EXPECT_FALSE(save.commit());
        // The reason for the refused write is still there after the failed commit.
        EXPECT_EQ(save.fault(), EFBIG);
    }
    EXPECT_EQ(fileBytes(page), "old");
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"});
}

TEST(PendingSave, aFileOfManyMegabytesHandedToTheDiskAsItGoesEndsWholeOrNotAtAll)
{
    // Handed to the disk a few megabytes at a time while the writes go on: committed, the
    // content is exact; aborted, or refused part way, the old file is whole and alone.
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    std::string content;
    // Numbered lines make the pieces differ, so one lost, repeated or out of place would break the
    // comparison.
    for (int i = 0; content.size() < 9'000'000; ++i)
        content += "<p>line " + std::to_string(i) + "</p>\r\n";
    // Stops at the first refused piece and leaves the save as it is, so the caller can still look
    // at its commit and fault.
    const auto writeAll = [&](PendingSave &save) {
        for (std::size_t at = 0; at < content.size(); at += 100'000) {
            if (!save.write(std::string_view(content).substr(at, 100'000)))
                return false;
        }
        return true;
    };
    putFile(page, "old");
    {
        PendingSave aborted(page);
        ASSERT_TRUE(writeAll(aborted));
        aborted.abort();
    }
    EXPECT_EQ(fileBytes(page), "old");
    {
        // Sixty pieces of 100,000 bytes fill this limit, so the refusal comes with about a third
        // of the content still to go.
        const testsupport::RefusedFileWrites limit(6'000'000);
        PendingSave refused(page);
        EXPECT_FALSE(writeAll(refused));
        EXPECT_FALSE(refused.commit());
        EXPECT_EQ(refused.fault(), EFBIG);
    }
    EXPECT_EQ(fileBytes(page), "old");
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"});
    // Same path as the two failed saves: nothing they did may stand in the way of this one.
    PendingSave committed(page);
    ASSERT_TRUE(writeAll(committed));
    ASSERT_TRUE(committed.commit());
    EXPECT_TRUE(fileBytes(page) == content);
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"});
}

TEST(PendingSave, aFailedWriteAbortsAndReportsTheSystemsReason)
{
    ScratchFolder dir;
    putFile(dir.file("page.htm"), "old");
    int fault = 0;
    {
        const testsupport::RefusedFileWrites limit(1024);
        PendingSave save(dir.file("page.htm"));
        // 1000 bytes fit under the limit of 1024; the second piece would bring the total to 2000.
        EXPECT_TRUE(save.write(std::string(1000, 'x')));
        EXPECT_FALSE(save.write(std::string(1000, 'y')));
        EXPECT_FALSE(save.commit());
        // Copied out because the save ends with this block.
        fault = save.fault();
    }
    EXPECT_EQ(fault, EFBIG);
    EXPECT_EQ(faultReason(fault), "File too large");
    EXPECT_EQ(fileBytes(dir.file("page.htm")), "old");
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"});

    // fault still holds EFBIG here, so the text checked next shows that this call stored its own
    // reason.
    EXPECT_FALSE(writeFileAtomically(dir.file("page.htm") + "/below", "x", &fault));
    EXPECT_EQ(faultReason(fault), "Not a directory");
}

TEST(PendingSave, aNewFileAppearsWholeAtTheCommitEvenWhenAnotherWasPutThereMeanwhile)
{
    ScratchFolder dir;
    // The umask can only be read by setting it, so it is set and at once put back. The mask is
    // needed to work out a new file's mode: with 022, 0666 becomes 0644.
    const mode_t mask = umask(022);
    umask(mask);
    {
        PendingSave save = prepareSave(dir.file("new.htm"), "new");
        ASSERT_FALSE(save.failed());
        // Made without a name: nothing shows in the folder before the commit.
        EXPECT_TRUE(folderListing(dir.path()).empty());
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(fileBytes(dir.file("new.htm")), "new");
        struct stat info
        {
        };
        ASSERT_EQ(stat(dir.file("new.htm").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
    {
        // Prepared while the name is free. The file put there afterwards has mode 0600, not the
        // usual mode of a new file, so the check below can tell which of the two the commit used.
        PendingSave save = prepareSave(dir.file("raced.htm"), "ours");
        putFile(dir.file("raced.htm"), "theirs");
        ASSERT_EQ(chmod(dir.file("raced.htm").c_str(), 0600), 0);
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(fileBytes(dir.file("raced.htm")), "ours");
        struct stat info
        {
        };
        ASSERT_EQ(stat(dir.file("raced.htm").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "kept, as for a file found there at the start";
    }
    {
        PendingSave aborted = prepareSave(dir.file("never.htm"), "never");
        aborted.abort();
    }
    EXPECT_EQ(folderListing(dir.path()), (std::set<std::string>{"new.htm", "raced.htm"}));
}

namespace {

// Gives back a save ready to commit that was told no file has this name. Nothing is asserted here:
// a refusal stays in the returned save, for the caller to read with failed() or fault().
PendingSave expectingNoFile(const std::string &path, const std::string &bytes)
{
    PendingSave save(path, ReadOnlyFolder::RewriteInPlace, LinkAtEnd::Follow, nullptr,
                     ExistingFile::NoneExpected);
    // Finished only if the bytes were taken; after a refused write the save goes back with its
    // fault.
    if (save.write(bytes))
        save.finish();
    return save;
}

// Follows links, and gives 0 when there is no file, so a missing file fails the comparison instead
// of leaving the mode undefined.
mode_t modeOf(const std::string &path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

TEST(PendingSave, aFileExpectedNotToBeThereIsNamedAtTheCommit)
{
    ScratchFolder dir;
    const mode_t mask = umask(022);
    umask(mask);
    PendingSave save = expectingNoFile(dir.file("new.htm"), "ours");
    ASSERT_FALSE(save.failed());
    EXPECT_TRUE(folderListing(dir.path()).empty()) << "no name before the commit";
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(fileBytes(dir.file("new.htm")), "ours");
    EXPECT_EQ(modeOf(dir.file("new.htm")), 0666 & ~mask);
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"new.htm"});

    // A name that names a folder is refused as it is when looked for.
    PendingSave folder = expectingNoFile(dir.file("sub/"), "ours");
    // Nothing called "sub" exists, so the slash at the end is enough for the refusal, and it comes
    // without a commit.
    EXPECT_EQ(folder.fault(), EISDIR);
}

// Another program makes the file between the caller's look and the commit: the save goes to
// that file as a save that had found it there, never over it as if it were not there.
TEST(PendingSave, aFileMadeMeanwhileWhereNoneWasExpectedIsSavedAsAFileFoundThere)
{
    ScratchFolder dir;
    {
        SCOPED_TRACE("its mode is kept");
        // In each block the save is made before its name is taken; the other way round, the file
        // would be there from the start and the case would not arise.
        PendingSave save = expectingNoFile(dir.file("private.htm"), "ours");
        putFile(dir.file("private.htm"), "theirs");
        ASSERT_EQ(chmod(dir.file("private.htm").c_str(), 0600), 0);
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(fileBytes(dir.file("private.htm")), "ours");
        EXPECT_EQ(modeOf(dir.file("private.htm")), 0600u);
    }
    {
        SCOPED_TRACE("a second link to it sees the new content");
        PendingSave save = expectingNoFile(dir.file("linked.htm"), "ours");
        putFile(dir.file("linked.htm"), "theirs");
        ASSERT_EQ(link(dir.file("linked.htm").c_str(), dir.file("other-name.htm").c_str()), 0);
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(fileBytes(dir.file("linked.htm")), "ours");
        // A rename would give linked.htm a new file and leave "theirs" under this name. Both names
        // show the new text only if the shared file itself is written.
        EXPECT_EQ(fileBytes(dir.file("other-name.htm")), "ours");
    }
    {
        SCOPED_TRACE("a symbolic link is followed and stays");
        putFile(dir.file("aimed-at.htm"), "theirs");
        PendingSave save = expectingNoFile(dir.file("pointer.htm"), "ours");
        // The file aimed at was there before, but the name being saved becomes a link only now, so
        // the commit has to find and follow it.
        ASSERT_EQ(symlink("aimed-at.htm", dir.file("pointer.htm").c_str()), 0);
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(fileBytes(dir.file("aimed-at.htm")), "ours");
        struct stat info
        {
        };
        ASSERT_EQ(lstat(dir.file("pointer.htm").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    {
        SCOPED_TRACE("a copy's own status is given to the file found");
        PendingSave save = expectingNoFile(dir.file("copy.htm"), "ours");
        const timespec modified{1'000'000'000, 0};
        // A status set by the caller wins over that of the file found, unlike the first case,
        // where no status was set and the found 0600 stayed. The time is long past, so the moment
        // of writing cannot match it by chance.
        save.keepStatus(0640, modified);
        putFile(dir.file("copy.htm"), "theirs");
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(fileBytes(dir.file("copy.htm")), "ours");
        struct stat info
        {
        };
        ASSERT_EQ(stat(dir.file("copy.htm").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(info.st_mtim.tv_sec, modified.tv_sec);
    }
    {
        SCOPED_TRACE("a folder made there is refused and stays");
        PendingSave save = expectingNoFile(dir.file("folder.htm"), "ours");
        ASSERT_EQ(mkdir(dir.file("folder.htm").c_str(), 0755), 0);
        // The preparation saw a free name, so the refusal can come only from the commit, which has
        // to leave the folder in place.
        EXPECT_FALSE(save.commit());
        EXPECT_EQ(save.fault(), EISDIR);
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.htm")));
    }
    std::set<std::string> names; // a listing that does not follow the link
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    // All the blocks share one scratch folder, so these seven names also show that no block, the
    // refused one included, left a temporary file or backup.
    EXPECT_EQ(names,
              (std::set<std::string>{"private.htm", "linked.htm", "other-name.htm", "aimed-at.htm",
                                     "pointer.htm", "copy.htm", "folder.htm"}))
        << "nothing left beside them";
}
