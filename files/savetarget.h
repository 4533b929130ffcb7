#pragma once

#include "atomicfile.h"

#include <string>
#include <sys/stat.h>

namespace files {

/// The file a save writes, found from the path the user gave.
struct SaveTarget
{
    /// The file itself, symbolic links followed.
    std::string path;
    /// Its folder, empty or ending with '/', and its name in that folder.
    std::string folder;
    std::string name;
    /// Whether a file is there already, and its status when it is.
    bool exists = false;
    struct stat status
    {
    };
    /// Whether new names may be made in the folder.
    bool folderWritable = false;
    /// False when nothing was asked of the file system (unlookedNewFile): no file was expected.
    bool looked = true;
};

/// The target of a save of `path` into a folder where the caller knows no file is (see
/// ExistingFile::NoneExpected), taken from the path alone: not there, the folder writable, not
/// looked. Its name is empty when `path` ends with '/'.
SaveTarget unlookedNewFile(const std::string &path);

/// Finds the file that a save of `path` writes, following symbolic links one by one. In a
/// world-writable folder with the sticky bit (such as /tmp) a link is followed only when it
/// belongs to this process's user or to the folder's owner, as the kernel's protected-symlinks
/// rule has it; another user's link there is refused with EACCES. A folder, FIFO, device or
/// socket at the end is refused (EISDIR or kNotRegularFile), and so is a file marked
/// read-only or that this process may not write (EACCES), root included: root passes every
/// access check, and replacing a file by a rename needs no write access to the file itself.
/// With LinkAtEnd::Refuse, a link at `path` itself is refused with ELOOP. Returns 0 or the
/// fault. `known`, when given, is the status of the file that `path` names itself, no link,
/// taken a moment ago: it is not asked again.
int findSaveTarget(const std::string &path, SaveTarget &target,
                   LinkAtEnd linkAtEnd = LinkAtEnd::Follow, const struct stat *known = nullptr);

/// True when `path` is there and marked read-only (no write bit at all), or this process may
/// not write it.
bool isWriteProtected(const std::string &path);

} // namespace files
