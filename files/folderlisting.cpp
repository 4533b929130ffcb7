#include "folderlisting.h"

#include <ctime>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace files {

namespace {

// Longer than any step of the clock that stamps a folder's changes.
constexpr time_t kSettledSeconds = 2;

} // namespace

bool stampsChangesAtOnce(int fd)
{
    struct statfs system
    {
    };
    if (fstatfs(fd, &system) != 0)
        return false;
    switch (system.f_type) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool mayBeLeftoverName(std::string_view name)
{
    return name.starts_with('.') && (name.ends_with(".bak") || name.ends_with(".new")) &&
           name.find(".quorvel-") != std::string_view::npos;
}

FolderListing::FolderListing(int fd)
{
    struct stat info
    {
    };
    timespec now{};
    if (fstat(fd, &info) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0)
        return;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_changed = info.st_ctim;
    // A folder changed a moment ago could change again within the same tick of its clock,
    // unseen: such a listing rules nothing out.
    m_valid = info.st_ctim.tv_sec + kSettledSeconds < now.tv_sec && stampsChangesAtOnce(fd);
}

void FolderListing::note(std::string_view name)
{
    m_leftoverNamed = m_leftoverNamed || mayBeLeftoverName(name);
}

bool FolderListing::rulesOutLeftovers(int fd) const
{
    if (!m_valid || m_leftoverNamed)
        return false;
    struct stat info
    {
    };
    return fstat(fd, &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode &&
           info.st_ctim.tv_sec == m_changed.tv_sec && info.st_ctim.tv_nsec == m_changed.tv_nsec;
}

} // namespace files
