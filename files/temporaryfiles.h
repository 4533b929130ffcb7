#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace files {

/// A new file beside `folder`'s file `name`: ".NAME.XXXXXX" followed by `suffix`, with NAME cut
/// (at a UTF-8 character boundary) so that the whole name stays within the folder's name
/// limit. The file is created empty with mode 0600, open for reading and writing, and registered
/// until forgetTemporaryFile(), so that removeTemporaryFiles() can delete it when the program is
/// interrupted. Returns the open descriptor and sets `path`, or returns -1 with errno set.
/// `folder` is empty or ends with '/'.
int createTemporaryFile(const std::string &folder, std::string_view name, std::string_view suffix,
                        std::string &path, int &registration);

/// A new file without a name in `folder` (O_TMPFILE), open for reading and writing with `mode`
/// (the umask, or the folder's default ACL, applied to it): nothing is left when the program is
/// killed before it is linked, and no other user can open it meanwhile. -1 with errno set where
/// the file system or the system cannot make one; a named file is made instead.
int createUnnamedFile(const std::string &folder, mode_t mode = 0600);

/// While it lives, the unnamed files that its thread makes (createUnnamedFile) come from a stock:
/// for a thread that makes many files in one folder, they are made several at a time, which
/// costs the file system's inode tables fewer turns. The stock is of one folder and one mode at a
/// time, and grows with the files the thread has taken from it in a row, so that a folder of a
/// few files wastes few. The files left in it are closed, and so vanish, when it ends. For the
/// workers of a batch.
class UnnamedFileStock
{
public:
    /// The most files a stock may hold besides the one asked for, each an open descriptor.
    static constexpr std::size_t kMostKept = 15;

    /// A stock of at most `most` files (kMostKept at most); none with 0.
    explicit UnnamedFileStock(std::size_t most);
    ~UnnamedFileStock();
    UnnamedFileStock(const UnnamedFileStock &) = delete;
    UnnamedFileStock &operator=(const UnnamedFileStock &) = delete;

private:
    bool m_installed; // false for one made while the thread held one already
};

/// Gives the unnamed file `fd` the name `path`; fails with EEXIST when the name is taken.
/// Returns 0 or the fault.
int linkUnnamedFile(int fd, const std::string &path);

/// Gives the unnamed file `fd` a new temporary name beside `folder`'s file `name`, made and
/// registered as createTemporaryFile makes one. Returns 0, with `path` and `registration` set,
/// or the fault.
int linkAsTemporaryFile(int fd, const std::string &folder, std::string_view name, std::string &path,
                        int &registration);

/// Gives the unnamed file `fd`, the new content of `folder`'s file `name` whose inode is
/// `inode`, the name replacementPathFor() gives, registered as createTemporaryFile registers
/// its files, just before it is renamed over that file; one left there by a program killed
/// before its rename is replaced. Another temporary name when that one cannot be had. Returns
/// 0, with `path` and `registration` set, or the fault.
int linkAsReplacement(int fd, const std::string &folder, std::string_view name, ino_t inode,
                      std::string &path, int &registration);

/// ".NAME.quorvel-INODE.new", NAME cut as createTemporaryFile cuts it: where the new content of
/// `folder`'s file `name` (inode `inode`) is linked just before its rename. A kill between the
/// two leaves it; the next reader removes it (restoreInterruptedRewrite).
std::string replacementPathFor(const std::string &folder, std::string_view name, ino_t inode);

/// The name under which a rewrite in place keeps the old content of `folder`'s file `name`,
/// whose inode is `inode`, until the new content is on disk: ".NAME.quorvel-INODE.bak", NAME
/// cut as createTemporaryFile cuts it. A crash part way leaves it for the next reader
/// (restoreInterruptedRewrite); the inode ties it to that one file.
std::string backupPathFor(const std::string &folder, std::string_view name, ino_t inode);

/// Ends the registration made by createTemporaryFile: the file is renamed, removed or must
/// now be kept. Ignores -1.
void forgetTemporaryFile(int registration);

/// How many temporary files may be registered at once: beyond that, a file is created but not
/// deleted by removeTemporaryFiles().
std::size_t temporaryFileCapacity();

/// Deletes every registered temporary file, those that other threads are making included (it
/// waits for them), and makes every later createTemporaryFile() fail, so that none is left:
/// for the end of the program. Async-signal-safe: for
/// signal handlers.
void removeTemporaryFiles() noexcept;

} // namespace files
