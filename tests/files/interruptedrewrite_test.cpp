// A rewrite in place cut short by a crash: the backup it leaves is put back by the next reader,
// and the file is never read torn.
#include "files/atomicfile.h"
#include "files/documentfile.h"
#include "files/fileerror.h"
#include "files/filelock.h"
#include "files/interruptedrewrite.h"
#include "files/temporaryfiles.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace files;
using testsupport::fileBytes;
using testsupport::folderListing;
using testsupport::putFile;
using testsupport::ScratchFolder;

namespace {

ino_t inodeOf(const std::string &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// A process that rewrites `path` in place with `bytes` and dies once the new content is over
// the old, before its commit: what a crash or SIGKILL leaves.
void dieAfterTheRewrite(const std::string &path, const std::string &bytes)
{
    const pid_t child = fork();
    if (child == 0) {
        PendingSave save = prepareSave(path, bytes);
        _exit(save.failed() || !save.inPlace() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

TEST(InterruptedRewrite, theNextReaderPutsTheOldTextBackFirst)
{
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    putFile(page, "old text that is longer");
    ASSERT_EQ(link(page.c_str(), dir.file("other.htm").c_str()), 0);
    const std::string backupName = ".page.htm.quorvel-" + std::to_string(inodeOf(page)) + ".bak";

    dieAfterTheRewrite(page, "new");
    EXPECT_EQ(folderListing(dir.path()),
              (std::set<std::string>{"page.htm", "other.htm", backupName}))
        << "only the backup is left, under its lasting name";
    EXPECT_EQ(backupPathFor(dir.file(""), "page.htm", inodeOf(page)), dir.file(backupName));
    EXPECT_EQ(fileBytes(dir.file(backupName)), "old text that is longer");
    // Torn, as a crash before the new bytes reached the disk may leave it.
    putFile(dir.file("other.htm"), "new text that is longer");

    EXPECT_EQ(readDocumentFile(page), "old text that is longer");
    EXPECT_EQ(fileBytes(dir.file("other.htm")), "old text that is longer");
    EXPECT_EQ(folderListing(dir.path()), (std::set<std::string>{"page.htm", "other.htm"}));

    // Nothing to put back: nothing changes.
    std::string backup;
    EXPECT_EQ(restoreInterruptedRewrite(page, backup), 0);
    EXPECT_EQ(fileBytes(page), "old text that is longer");
    EXPECT_TRUE(backup.empty());
}

TEST(InterruptedRewrite, aBackupOfAnotherFileOrUserIsNeverPutBack)
{
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    putFile(page, "torn");
    // A backup named for another inode belongs to a file since replaced: it is not this one's.
    const std::string stale = dir.file(".page.htm.quorvel-1.bak");
    putFile(stale, "someone else's");
    std::string backup;
    EXPECT_EQ(restoreInterruptedRewrite(page, backup), 0);
    EXPECT_EQ(fileBytes(page), "torn");

    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the backup to another user";
    // One planted by another user: refused, and the file not read.
    const std::string planted = backupPathFor(dir.file(""), "page.htm", inodeOf(page));
    putFile(planted, "planted");
    ASSERT_EQ(chown(planted.c_str(), 40001, 40001), 0);
    EXPECT_EQ(restoreInterruptedRewrite(page, backup), EPERM);
    EXPECT_EQ(backup, planted);
    EXPECT_EQ(fileBytes(page), "torn");
    EXPECT_THROW(readDocumentFile(page), FileError);
}

TEST(InterruptedRewrite, aSaveWaitsForTheLocksHolder)
{
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    putFile(page, "old");
    // The holder is another process: a lock is shared with a child made by fork.
    int held[2];
    int go[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        FileLock lock;
        char byte = 0;
        if (lockFile(page, false, lock) != 0 || !lock.held() || write(held[1], "h", 1) != 1 ||
            read(go[0], &byte, 1) != 1)
            _exit(1);
        putFile(page, "the holder's");
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    FileLock other;
    EXPECT_EQ(lockFile(dir.file("page.htm"), false, other), EWOULDBLOCK) << "one holder at once";
    EXPECT_FALSE(other.held());

    std::atomic<bool> saved{false};
    std::thread save([&] { saved = writeFileAtomically(page, "saved"); });
    usleep(100'000);
    EXPECT_EQ(fileBytes(page), "old") << "the save waits for the lock";
    ASSERT_EQ(write(go[1], "g", 1), 1);
    save.join();
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(saved);
    EXPECT_EQ(fileBytes(page), "saved") << "after the holder's own write";
    for (const int fd : {held[0], held[1], go[0], go[1]})
        close(fd);

    EXPECT_EQ(lockFile(dir.file("missing.htm"), false, other), 0);
    EXPECT_FALSE(other.held()) << "nothing to lock";
}

TEST(InterruptedRewrite, newContentLeftUnrenamedIsRemovedAndTheFileKept)
{
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    putFile(page, "old");
    const std::string left = replacementPathFor(dir.file(""), "page.htm", inodeOf(page));
    EXPECT_EQ(left, dir.file(".page.htm.quorvel-" + std::to_string(inodeOf(page)) + ".new"));
    putFile(left, "new, killed before its rename");
    EXPECT_EQ(readDocumentFile(page), "old");
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"page.htm"});
}
