#include "savetarget.h"

#include "filefault.h"
#include "pathtext.h"
#include "placeat.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

constexpr int kMostLinksFollowed = 40; // as the kernel's own limit

std::string folderOf(const std::string &path)
{
    return std::string(folderOfPath(path));
}

std::string folderForCalls(const std::string &folder)
{
    return folder.empty() ? std::string(".") : folder;
}

// The protected-symlinks rule: in a sticky, world-writable folder anyone may plant a link, so
// only a link of the caller or of the folder's owner is trusted.
bool mayFollow(const struct stat &link, const std::string &folder)
{
    struct stat info
    {
    };
    const std::string called = folderForCalls(folder);
    const PlaceAt place = placeAt(called);
    if (fstatat(place.folder, place.name, &info, 0) != 0)
        return false;
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == info.st_uid;
}

} // namespace

// The same for a file whose status is known already.
bool isWriteProtected(const std::string &path, const struct stat &info)
{
    const PlaceAt place = placeAt(path);
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           faccessat(place.folder, place.name, W_OK, 0) != 0;
}

bool isWriteProtected(const std::string &path)
{
    struct stat info
    {
    };
    const PlaceAt place = placeAt(path);
    return fstatat(place.folder, place.name, &info, 0) == 0 && isWriteProtected(path, info);
}

SaveTarget unlookedNewFile(const std::string &path)
{
    SaveTarget target;
    target.path = path;
    target.folder = folderOf(path);
    target.name = path.substr(target.folder.size());
    target.folderWritable = true; // a folder that refuses the new file refuses it at once
    target.looked = false;
    return target;
}

int findSaveTarget(const std::string &path, SaveTarget &target, LinkAtEnd linkAtEnd,
                   const struct stat *known)
{
    std::string current = path;
    struct stat info
    {
    };
    for (int followed = 0;; ++followed) {
        const PlaceAt place = placeAt(current);
        if (followed == 0 && known != nullptr) {
            info = *known;
        } else if (fstatat(place.folder, place.name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return errno;
            target.exists = false;
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.exists = true;
            break;
        }
        if (followed == kMostLinksFollowed || linkAtEnd == LinkAtEnd::Refuse)
            return ELOOP;
        const std::string folder = folderOf(current);
        if (!mayFollow(info, folder))
            return EACCES;
        char link[PATH_MAX];
        const ssize_t length = readlinkat(place.folder, place.name, link, sizeof link);
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) == sizeof link)
            return ENAMETOOLONG;
        const std::string next(link, static_cast<std::size_t>(length));
        current = next.starts_with('/') ? next : folder + next;
    }

    if (target.exists && S_ISDIR(info.st_mode))
        return EISDIR;
    if (target.exists && !S_ISREG(info.st_mode))
        return kNotRegularFile;
    target.path = current;
    target.folder = folderOf(current);
    target.name = current.substr(target.folder.size());
    if (target.name.empty())
        return EISDIR; // "name/" names a folder
    target.status = info;
    // No link: the status found above is the file's own.
    if (target.exists && isWriteProtected(current, info))
        return EACCES;
    target.folderWritable = !isWriteProtected(folderForCalls(target.folder));
    return 0;
}

} // namespace files
