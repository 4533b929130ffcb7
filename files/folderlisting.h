#pragma once

#include <string_view>
#include <sys/stat.h>
#include <time.h>

namespace files {

/// What a listing of a folder showed about the files that a cut-short save leaves beside a file
/// (backupPathFor, replacementPathFor): whether any name like theirs was there, and the folder
/// as it was just before it was listed. While the folder has not changed since, a file in it
/// has none of them beside it when the listing showed none, and need not be looked for each.
class FolderListing
{
public:
    /// Takes the status of the open folder `fd` before its names are read; invalid when it
    /// cannot be had.
    explicit FolderListing(int fd);

    /// Notes one name read from the folder.
    void note(std::string_view name);

    /// True when nothing left by a cut-short save can be beside any file of the open folder
    /// `fd`: it is the folder listed, on a local file system, unchanged since (its change time
    /// is the same, and was already past when the listing began, so that a change within the
    /// clock's step cannot hide), and the listing showed no name like theirs.
    bool rulesOutLeftovers(int fd) const;

private:
    bool m_valid = false;
    bool m_leftoverNamed = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    timespec m_changed{};
};

/// True when the open folder `fd` is on a local file system that stamps every change of a
/// folder's names on the folder at once. Over a network another machine's change may show late,
/// if at all: a listing there rules nothing out.
bool stampsChangesAtOnce(int fd);

/// True for a name that a file left by a cut-short save may have: ".NAME.quorvel-INODE.bak" or
/// ".NAME.quorvel-INODE.new", NAME cut or not.
bool mayBeLeftoverName(std::string_view name);

} // namespace files
