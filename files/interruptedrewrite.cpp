#include "interruptedrewrite.h"

#include "atomicfile.h"
#include "pathtext.h"
#include "placeat.h"
#include "savestrategy.h"
#include "savetarget.h"
#include "temporaryfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

int putBackFrom(const std::string &path, const std::string &backup, const struct stat &file)
{
    const PlaceAt kept = placeAt(backup);
    const int from = openat(kept.folder, kept.name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0)
        return errno;
    struct stat backupInfo
    {
    };
    int fault = fstat(from, &backupInfo) == 0 ? 0 : errno;
    if (fault == 0 && (!S_ISREG(backupInfo.st_mode) || backupInfo.st_nlink != 1 ||
                       (backupInfo.st_uid != file.st_uid && backupInfo.st_uid != geteuid())))
        fault = EPERM;
    const PlaceAt into = placeAt(path);
    const int to =
        fault == 0 ? openat(into.folder, into.name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                   : -1;
    if (fault == 0 && to < 0)
        fault = errno;
    if (fault == 0)
        fault = copyContent(from, to, backupInfo.st_size);
    if (fault == 0 && ftruncate(to, backupInfo.st_size) != 0)
        fault = errno;
    if (fault == 0 && fdatasync(to) != 0)
        fault = errno;
    if (to >= 0)
        ::close(to);
    ::close(from);
    if (fault == 0 && unlinkat(kept.folder, kept.name, 0) != 0)
        fault = errno;
    return fault;
}

// The backup left beside the file at `path`, which `target` then describes; empty when none.
// With `removeReplacement`, the new content left beside it unrenamed is removed too. `itself`,
// when given, is the status of the regular file that `path` names without a link.
std::string backupBeside(const std::string &path, SaveTarget &target, bool removeReplacement,
                         const struct stat *itself)
{
    struct stat info
    {
    };
    if (itself != nullptr) {
        info = *itself;
    } else {
        const PlaceAt place = placeAt(path);
        if (fstatat(place.folder, place.name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return std::string(); // nothing there to put back into
    }
    if (S_ISLNK(info.st_mode)) {
        if (findSaveTarget(path, target) != 0 || !target.exists)
            return std::string(); // the read or the save says what is wrong
    } else {
        target.path = path;
        target.folder = std::string(folderOfPath(path));
        target.name = path.substr(target.folder.size());
        target.status = info;
    }
    if (!S_ISREG(target.status.st_mode))
        return std::string();
    if (removeReplacement) {
        // Whole new content that a program killed before its rename left: the file itself is
        // still the old one, and the next save makes it anew.
        // Looked for first: an unlink takes the folder's lock even for a name not there, and
        // every file of a batch in this folder would wait for it in turn.
        const std::string replacement =
            replacementPathFor(target.folder, target.name, target.status.st_ino);
        const PlaceAt left = placeAt(replacement);
        struct stat leftInfo
        {
        };
        if (fstatat(left.folder, left.name, &leftInfo, AT_SYMLINK_NOFOLLOW) == 0)
            unlinkat(left.folder, left.name, 0);
    }
    std::string kept = backupPathFor(target.folder, target.name, target.status.st_ino);
    const PlaceAt place = placeAt(kept);
    struct stat backupInfo
    {
    };
    return fstatat(place.folder, place.name, &backupInfo, AT_SYMLINK_NOFOLLOW) == 0 ? kept
                                                                                    : std::string();
}

} // namespace

std::string interruptedRewriteBackup(const std::string &path, const struct stat *itself)
{
    SaveTarget target;
    return backupBeside(path, target, false, itself);
}

int restoreInterruptedRewrite(const std::string &path, std::string &backup,
                              const struct stat *itself, bool *putBack)
{
    SaveTarget target;
    const std::string kept = backupBeside(path, target, true, itself);
    if (putBack != nullptr)
        *putBack = !kept.empty();
    if (kept.empty())
        return 0;
    int fault = putBackFrom(target.path, kept, target.status);
    if (fault == 0)
        fault = syncFolder(target.folder);
    if (fault != 0)
        backup = kept;
    return fault;
}

} // namespace files
