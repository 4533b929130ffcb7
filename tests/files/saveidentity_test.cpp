// A save keeps what makes the file the same file: its owner, group, mode, inode and links,
// and follows only the links it may trust. The owner cases need root (CI and sessions run as
// root) and are skipped for other users.
#include "files/atomicfile.h"
#include "files/filefault.h"
#include "files/readablefile.h"
#include "tests/support/refusedwrites.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/socketfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

using namespace files;
using testsupport::fileBytes;
using testsupport::folderListing;
using testsupport::putFile;
using testsupport::ScratchFolder;

namespace {

// Users with no entry in the password database: owners a test can give files to.
constexpr uid_t kOtherUser = 40001;
// The owner of a link who is neither the caller, root, nor the owner of the shared folder,
// kOtherUser.
constexpr uid_t kThirdUser = 40002;

// Looks with lstat, so a link is described itself and not its target; the check that a link was
// not replaced depends on it. A missing path is recorded as a failure, but the test goes on with
// an all-zero status.
struct stat statusOf(const std::string &path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
        ADD_FAILURE() << "no " << path;
    return info;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// be the test body that ends.
#define SKIP_UNLESS_ROOT()                                                                         \
    if (geteuid() != 0)                                                                            \
    GTEST_SKIP() << "needs root to give files to other users"

// The names in `folder`, links as themselves.
std::set<std::string> namesIn(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The one name in `folder` that is not in `known`.
std::string newName(const ScratchFolder &folder, const std::set<std::string> &known)
{
    // Stays empty when there is no new name. With several, each one after the first adds a failure
    // and the last one met is returned.
    std::string found;
    for (const std::string &name : folderListing(folder.path())) {
        if (!known.contains(name)) {
            EXPECT_TRUE(found.empty()) << "more than one new file: " << found << ", " << name;
            found = name;
        }
    }
    return found;
}

} // namespace

TEST(SaveIdentity, anotherUsersSetUidFileKeepsOwnerGroupAndMode)
{
    SKIP_UNLESS_ROOT();
    ScratchFolder dir;
    const std::string page = dir.file("tool");
    putFile(page, "old");
    ASSERT_EQ(chown(page.c_str(), kOtherUser, 0), 0);
    // The mode is set after the owner, as a chown can clear the set-uid and set-gid bits of an
    // executable file.
    ASSERT_EQ(chmod(page.c_str(), 04755), 0);

    ASSERT_TRUE(writeFileAtomically(page, "new"));
    const struct stat after = statusOf(page);
    // The replacement is written by root and would belong to root unless its owner is set. With
    // mode 04755 kept, it would then run as root for everyone.
    EXPECT_EQ(after.st_uid, kOtherUser) << "not root's: a set-uid file of root would be made";
    EXPECT_EQ(after.st_gid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 04755u);
    EXPECT_EQ(fileBytes(page), "new");
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"tool"});
}

// A rename would give the new text to one name and leave the other with the old inode, so a file
// with two links has to be written through its inode. Preparing and committing are separate steps
// here so that the backup can be seen between them.
TEST(SaveIdentity, aHardLinkedFileIsRewrittenInPlaceAfterABackupThatIsThenRemoved)
{
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    const std::string other = dir.file("other.htm");
    putFile(page, "old text");
    ASSERT_EQ(link(page.c_str(), other.c_str()), 0);
    ASSERT_EQ(chmod(page.c_str(), 0640), 0);
    const ino_t inode = statusOf(page).st_ino;

    PendingSave save = prepareSave(page, "new");
    ASSERT_FALSE(save.failed());
    EXPECT_TRUE(save.inPlace());
    // Both known names are passed, so what is found can only be the backup.
    const std::string backup = newName(dir, {"page.htm", "other.htm"});
    EXPECT_TRUE(backup.starts_with(".page.htm.") && backup.ends_with(".bak")) << backup;
    EXPECT_EQ(fileBytes(dir.file(backup)), "old text") << "the backup is written first";
    ASSERT_TRUE(save.commit());

    EXPECT_EQ(fileBytes(page), "new");
    EXPECT_EQ(fileBytes(other), "new") << "the other name shows the new text too";
    // An unchanged inode and a link count of 2 together show that neither name was detached from
    // the file.
    EXPECT_EQ(statusOf(page).st_ino, inode);
    EXPECT_EQ(statusOf(page).st_nlink, 2u);
    EXPECT_EQ(statusOf(page).st_mode & 07777, 0640u);
    EXPECT_EQ(folderListing(dir.path()), (std::set<std::string>{"page.htm", "other.htm"}));
}

// A backup with these bits would be a second program that runs with the owner's rights, under a
// name nobody expects. So 06755 becomes 0755 in the backup, while the owner stays the same.
TEST(SaveIdentity, aBackupNeverCarriesSetUidOrSetGid)
{
    SKIP_UNLESS_ROOT();
    ScratchFolder dir;
    const std::string page = dir.file("tool");
    putFile(page, "old");
    // The second link is what forces the rewrite in place, and with it a backup to look at.
    ASSERT_EQ(link(page.c_str(), dir.file("alias").c_str()), 0);
    ASSERT_EQ(chown(page.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chmod(page.c_str(), 06755), 0);

    PendingSave save = prepareSave(page, "new");
    ASSERT_FALSE(save.failed());
    // The status is taken before the commit, which removes the backup.
    const struct stat backup = statusOf(dir.file(newName(dir, {"tool", "alias"})));
    EXPECT_EQ(backup.st_uid, kOtherUser);
    EXPECT_EQ(backup.st_mode & 07777, 0755u);
    ASSERT_TRUE(save.commit());
    // Root rewrote the file itself: its owner is kept, and so are its bits.
    EXPECT_EQ(statusOf(page).st_uid, kOtherUser);
    EXPECT_EQ(statusOf(page).st_mode & 07777, 06755u);
    EXPECT_EQ(folderListing(dir.path()), (std::set<std::string>{"tool", "alias"}));
}

// A user who may write a file but not give a new file its group: the file is rewritten in
// place, keeps its owner and group, and loses its set-uid and set-gid bits as any write by
// such a user makes it.
TEST(SaveIdentity, anOwnerThatCannotBeGivenMeansInPlaceWithoutSetUid)
{
    SKIP_UNLESS_ROOT();
    ScratchFolder dir;
    // The child runs as kOtherUser and must be able to pass through this folder to reach its own
    // one.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("home");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
    const std::string page = folder + "/tool";
    putFile(page, "old");
    // Group 0 is one the child does not belong to, so it cannot give that group to a new file. As
    // the owner it can still write the old file.
    ASSERT_EQ(chown(page.c_str(), kOtherUser, 0), 0);
    ASSERT_EQ(chmod(page.c_str(), 06775), 0);
    const ino_t inode = statusOf(page).st_ino;

    // Giving up root cannot be undone, so it happens in a child and the test process stays root
    // for the checks and for later tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The user is changed last, as the two group calls need root. Emptying the supplementary
        // groups matters too: a child still in group 0 could give a file that group. Status 2
        // tells a failure here from a failed save, which is 1.
        if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit(2);
        // _exit runs no destructors or exit handlers, so the child's copy of the scratch folder
        // object cleans up nothing that the parent still checks.
        _exit(writeFileAtomically(page, "new") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const struct stat after = statusOf(page);
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, kOtherUser);
    EXPECT_EQ(after.st_gid, 0u);
    // 06775 without the set-uid and set-gid bits, 06000, is 0775.
    EXPECT_EQ(after.st_mode & 07777, 0775u);
    EXPECT_EQ(fileBytes(page), "new");
    EXPECT_EQ(folderListing(folder), std::set<std::string>{"tool"}) << "the backup is removed";
}

TEST(SaveIdentity, aFileInAReadOnlyFolderIsRewrittenInPlaceAndPutBackWhenTheWriteFails)
{
    ScratchFolder dir;
    const std::string folder = dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string page = folder + "/page.htm";
    const std::string old(1000, 'o');
    putFile(page, old);
    // Write permission is taken away only after the page exists, as creating a file needs it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const ino_t inode = statusOf(page).st_ino;

    int fault = 0;
    // Refuse makes the save fail instead of falling back to a rewrite in place. The later calls
    // leave the argument out and do get the rewrite.
    EXPECT_FALSE(writeFileAtomically(page, "new", &fault, ReadOnlyFolder::Refuse));
    EXPECT_EQ(fault, EACCES);
    EXPECT_EQ(fileBytes(page), old);

    {
        // The limit lies between the two sizes: 3000 new bytes do not fit under 2000, but the 1000
        // old ones do, so the old text can be put back while the limit still holds. The block ends
        // the limit before the next save.
        const testsupport::RefusedFileWrites limit(2000);
        EXPECT_FALSE(writeFileAtomically(page, std::string(3000, 'n'), &fault));
        EXPECT_EQ(fault, EFBIG);
    }
    EXPECT_EQ(fileBytes(page), old) << "the old text is written back";

    ASSERT_TRUE(writeFileAtomically(page, "new"));
    EXPECT_EQ(fileBytes(page), "new");
    EXPECT_EQ(statusOf(page).st_ino, inode);
    EXPECT_EQ(folderListing(folder), std::set<std::string>{"page.htm"});
    // Without write permission on the folder, a user other than root could not delete the page in
    // it during cleanup.
    chmod(folder.c_str(), 0755);
}

// Both names share one inode, so a write that stops halfway would damage the text under each of
// them. The sizes are again 1000, 2000 and 3000, so that only the new text is too long.
TEST(SaveIdentity, aFailedInPlaceWriteLeavesEveryLinkWhole)
{
    ScratchFolder dir;
    const std::string page = dir.file("page.htm");
    const std::string old(1000, 'o');
    putFile(page, old);
    ASSERT_EQ(link(page.c_str(), dir.file("other.htm").c_str()), 0);
    int fault = 0;
    {
        const testsupport::RefusedFileWrites limit(2000);
        EXPECT_FALSE(writeFileAtomically(page, std::string(3000, 'n'), &fault));
    }
    EXPECT_EQ(fault, EFBIG);
    EXPECT_EQ(fileBytes(page), old);
    EXPECT_EQ(fileBytes(dir.file("other.htm")), old);
    // The backup is gone after a failed save as well, once the old text is back.
    EXPECT_EQ(folderListing(dir.path()), (std::set<std::string>{"page.htm", "other.htm"}));
}

// A link is refused only when all of this holds: its folder is sticky, its folder is writable by
// everyone, and its owner is neither the caller nor the folder's owner. The first row meets every
// condition, and each later row changes just one of them.
TEST(SaveIdentity, inASharedStickyFolderOnlyTrustedLinksAreFollowed)
{
    SKIP_UNLESS_ROOT();
    struct Row
    {
        const char *name;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    };
    // The caller is root, user 0, and the shared folder belongs to kOtherUser. Mode 0777 lacks the
    // sticky bit 01000, and 01775 lacks the write bit for others, 0002.
    const Row rows[] = {
        {"another user's link in a sticky shared folder", 01777, kThirdUser, false},
        {"the folder owner's link", 01777, kOtherUser, true},
        {"the caller's own link", 01777, 0, true},
        {"another user's link, folder not sticky", 0777, kThirdUser, true},
        {"another user's link, sticky folder not writable by all", 01775, kThirdUser, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder dir;
        const std::string secret = dir.file("secret");
        putFile(secret, "root's own");
        ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
        const std::string shared = dir.file("shared");
        ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(chown(shared.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chmod(shared.c_str(), row.folderMode), 0);
        const std::string planted = shared + "/out.html";
        ASSERT_EQ(symlink(secret.c_str(), planted.c_str()), 0);
        // lchown changes the link itself; chown would follow it and give away the secret file
        // instead.
        ASSERT_EQ(lchown(planted.c_str(), row.linkOwner, row.linkOwner), 0);

        int fault = 0;
        EXPECT_EQ(writeFileAtomically(planted, "new", &fault), row.followed);
        // The target's text shows whether the link was really followed, beyond what the call
        // returned.
        EXPECT_EQ(fileBytes(secret), row.followed ? "new" : "root's own");
        EXPECT_EQ(fault, row.followed ? 0 : EACCES);
        EXPECT_TRUE(S_ISLNK(statusOf(planted).st_mode)) << "the link is never replaced";
        EXPECT_EQ(namesIn(shared), std::set<std::string>{"out.html"});
    }
}

TEST(SaveIdentity, namesUpToTheLimitSaveWithTemporaryNamesThatFit)
{
    const long limit = pathconf(std::filesystem::temp_directory_path().c_str(), _PC_NAME_MAX);
    // pathconf gives -1 for an error or for no limit, which must not reach the cast to an unsigned
    // type. The bound also keeps the subtractions of 4 and 7 below from wrapping around.
    ASSERT_GT(limit, 20);
    const auto longest = static_cast<std::size_t>(limit);
    // A plain name at the limit, one just under it, and one of two-byte letters whose cut
    // must not split a letter.
    std::string cyrillic;
    // Four bytes are left for ".htm". With a limit of 255 the loop stops at 250 bytes, as 252
    // would exceed 251, and the name ends up 254 bytes long.
    while (cyrillic.size() + 2 <= longest - 4)
        cyrillic += "\xd0\x96";
    cyrillic += ".htm";
    for (const std::string &name :
         {std::string(longest, 'n'), std::string(longest - 7, 'n'), cyrillic}) {
        SCOPED_TRACE(name.size());
        ScratchFolder dir;
        const std::string page = dir.file(name);
        putFile(page, "old");
        PendingSave renamed = prepareSave(page, "new");
        ASSERT_FALSE(renamed.failed()) << faultReason(renamed.fault());
        const std::string temporary = newName(dir, {name});
        EXPECT_LE(temporary.size(), longest);
        // Each of these letters is the byte d0 followed by 96, so equal counts mean that no first
        // byte lost its second. For the plain names both counts are 0.
        EXPECT_EQ(std::count(temporary.begin(), temporary.end(), '\xd0'),
                  std::count(temporary.begin(), temporary.end(), '\x96'))
            << "no letter is cut in two";
        ASSERT_TRUE(renamed.commit());
        EXPECT_EQ(fileBytes(page), "new");

        // The backup of an in-place rewrite has a longer suffix and fits too.
        ASSERT_EQ(link(page.c_str(), dir.file("alias").c_str()), 0);
        ASSERT_TRUE(writeFileAtomically(page, "newer"));
        EXPECT_EQ(fileBytes(dir.file("alias")), "newer");
        EXPECT_EQ(folderListing(dir.path()), (std::set<std::string>{name, "alias"}));
    }
}

// The link to the FIFO is in the list to show that the target's type decides, and /dev/null to
// show that a device is refused even though it could be read and written.
TEST(SaveIdentity, nonRegularFilesAreRefusedAtOnce)
{
    ScratchFolder dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = dir.file("socket");
    const testsupport::SocketFile socketFile(socketPath);
    ASSERT_TRUE(socketFile.bound());
    ASSERT_EQ(symlink(fifo.c_str(), dir.file("link").c_str()), 0);

    for (const std::string &path : {fifo, socketPath, std::string("/dev/null"), dir.file("link")}) {
        SCOPED_TRACE(path);
        int fault = 0;
        // A FIFO without a writer would block both calls for good.
        EXPECT_FALSE(readWholeFile(path, &fault));
        EXPECT_EQ(fault, kNotRegularFile);
        EXPECT_FALSE(writeFileAtomically(path, "x", &fault));
        EXPECT_EQ(fault, kNotRegularFile);
    }
    EXPECT_EQ(faultReason(kNotRegularFile), "Not a regular file");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"fifo", "socket", "link"}));
}

namespace {

// An extended attribute's value, or nothing.
std::optional<std::string> attributeOf(const std::string &path, const char *name)
{
    // A value of more than 256 bytes makes getxattr fail and so counts as absent. The longest one
    // here is an ACL of 44 bytes: 4 for the version and 8 for each of five entries.
    char value[256];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    // The size is passed on because an ACL contains zero bytes, at which a C string would end.
    return std::string(value, static_cast<std::size_t>(size));
}

// The access ACL "user::rw-, user:ID:rw-, group::r--, mask::rw-, other::r--" as the kernel
// keeps it (version 2, then tag, permissions and id of each entry, little-endian).
std::string aclGrantingWriteTo(uint32_t id)
{
    std::string acl;
    // Appends the lowest byte first, so put(6, 2) adds 06 00.
    const auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // The id field of an entry that names no user or group.
    constexpr uint32_t kNoId = 0xFFFFFFFF;
    put(2, 4);
    // The entries are in rising order of their tags, as the kernel refuses an ACL in another
    // order. Only the first has to spell out the tuple, as the element type is deduced from it.
    for (const auto &[tag, permissions, who] : {std::tuple{0x01u, 6u, kNoId},
                                                {0x02u, 6u, id},
                                                {0x04u, 4u, kNoId},
                                                {0x10u, 6u, kNoId},
                                                {0x20u, 4u, kNoId}}) {
        put(tag, 2);
        put(permissions, 2);
        put(who, 4);
    }
    return acl;
}

} // namespace

// With an ACL the group bits of the mode show its mask, not the rights of the owning group. A
// replacement that copied only the mode 0664 would let the group write, although its own entry
// says r--.
TEST(SaveIdentity, anAclAndUserAttributesGoWithTheNewFileAndTheGroupGetsNoMoreRights)
{
    ScratchFolder dir;
    const std::string page = dir.file("g.html");
    putFile(page, "old");
    ASSERT_EQ(chmod(page.c_str(), 0644), 0);
    if (setxattr(page.c_str(), "user.origin", "x", 1, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << strerror(errno);
    const std::string acl = aclGrantingWriteTo(kOtherUser);
    if (setxattr(page.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << strerror(errno);
    // The value is read back from the file, so the later comparison is between two values the
    // kernel returned.
    const std::optional<std::string> aclBefore = attributeOf(page, "system.posix_acl_access");
    ASSERT_TRUE(aclBefore);
    const struct stat before = statusOf(page);
    EXPECT_EQ(before.st_mode & 0070, 0060u) << "the group bits show the ACL's mask";

    ASSERT_TRUE(writeFileAtomically(page, "new"));
    const struct stat after = statusOf(page);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
    EXPECT_EQ(fileBytes(page), "new");
    EXPECT_EQ(attributeOf(page, "user.origin"), std::optional<std::string>("x"));
    EXPECT_EQ(attributeOf(page, "system.posix_acl_access"), aclBefore)
        << "the other user's entry and group::r-- kept";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(folderListing(dir.path()), std::set<std::string>{"g.html"});

    // A new file made in a folder with a default ACL gets it; the file it replaces had none,
    // and neither has its replacement.
    const std::string plain = dir.file("plain.html");
    // The file is made before the folder gets its default ACL, so it has none of its own.
    putFile(plain, "old");
    ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
    ASSERT_EQ(setxattr(dir.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0),
              0);
    ASSERT_TRUE(writeFileAtomically(plain, "new"));
    EXPECT_FALSE(attributeOf(plain, "system.posix_acl_access"));
    EXPECT_EQ(statusOf(plain).st_mode & 07777, 0640u);
}

namespace {

// A default ACL "user::rw-, user:ID:rw-, group::r--, mask::rw-, other::---": a file made below
// it gets no rights for others, whatever mode it is made with.
std::string defaultAclClosedToOthers(uint32_t id)
{
    std::string acl = aclGrantingWriteTo(id);
    // The last entry takes the final 8 bytes: 2 of tag, 2 of permissions and 4 of id. In 44 bytes
    // the permissions start at 38, which is size minus 6; their high byte is 0 already.
    acl[acl.size() - 6] = 0; // other::---, the last entry's permissions
    return acl;
}

} // namespace

TEST(SaveIdentity, aNewFileInAFolderWithADefaultAclGetsANewFilesModeAndTheAclsNamedUser)
{
    ScratchFolder dir;
    // umask can be read only by setting it, so a value is put in and the old one restored at once.
    const mode_t mask = umask(022);
    umask(mask);
    const mode_t newFileMode = 0666 & ~mask;
    // With a umask of 022 a new file gets 0644, and the 4 for others tells it from the ACL's 0.
    // With 027 it would be 0640, and the two could not be told apart.
    if ((newFileMode & 07) == 0)
        GTEST_SKIP() << "with this umask a new file's mode gives others nothing either";
    const std::string acl = defaultAclClosedToOthers(kOtherUser);
    if (setxattr(dir.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << strerror(errno);
    // Any other new file there gets the mode the ACL gives.
    putFile(dir.file("theirs.html"), "x");
    // Shows that the default ACL is in force here; otherwise the mode checks below would prove
    // nothing.
    ASSERT_EQ(statusOf(dir.file("theirs.html")).st_mode & 07, 0u);

    const std::string looked = dir.file("looked.html");
    ASSERT_TRUE(writeFileAtomically(looked, "new"));
    // The second way to a new file: the caller states that none is expected, while
    // writeFileAtomically above is told nothing.
    PendingSave expected(dir.file("expected.html"), ReadOnlyFolder::RewriteInPlace,
                         LinkAtEnd::Follow, nullptr, ExistingFile::NoneExpected);
    // The steps must run in this order, and a failed one keeps the later ones from running.
    ASSERT_TRUE(expected.write("new") && expected.finish() && expected.commit());
    for (const std::string &page : {looked, dir.file("expected.html")}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(fileBytes(page), "new");
        EXPECT_EQ(statusOf(page).st_mode & 07777, newFileMode) << "a new file's mode, as ever";
        const std::optional<std::string> access = attributeOf(page, "system.posix_acl_access");
        ASSERT_TRUE(access) << "the named user's entry comes from the folder";
        // The bytes are tag 2, a named user, and permissions 6, rw-, each in two bytes. The length
        // of 4 is needed because the literal contains zeros. The entry keeps rw- even under mode
        // 0644, whose group bits only set the mask.
        EXPECT_NE(access->find(std::string("\x02\x00\x06\x00", 4)), std::string::npos);
    }
}
