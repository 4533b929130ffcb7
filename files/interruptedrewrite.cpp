#include "interruptedrewrite.h"

#include "atomicfile.h"
#include "pathtext.h"
#include "savestrategy.h"
#include "savetarget.h"
#include "temporaryfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

int putBack(const std::string &path, const std::string &backup, const struct stat &file)
{
    const int from = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0)
        return errno;
    struct stat kept
    {
    };
    int fault = fstat(from, &kept) == 0 ? 0 : errno;
    if (fault == 0 && (!S_ISREG(kept.st_mode) || kept.st_nlink != 1 ||
                       (kept.st_uid != file.st_uid && kept.st_uid != geteuid())))
        fault = EPERM;
    const int to =
        fault == 0 ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1;
    if (fault == 0 && to < 0)
        fault = errno;
    if (fault == 0)
        fault = copyContent(from, to, kept.st_size);
    if (fault == 0 && ftruncate(to, kept.st_size) != 0)
        fault = errno;
    if (fault == 0 && fdatasync(to) != 0)
        fault = errno;
    if (to >= 0)
        ::close(to);
    ::close(from);
    if (fault == 0 && unlink(backup.c_str()) != 0)
        fault = errno;
    return fault;
}

// The backup left beside the file at `path`, which `target` then describes; empty when none.
// With `removeReplacement`, the new content left beside it unrenamed is removed too.
std::string backupBeside(const std::string &path, SaveTarget &target, bool removeReplacement)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
        return std::string(); // nothing there to put back into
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
        unlink(replacementPathFor(target.folder, target.name, target.status.st_ino).c_str());
    }
    std::string kept = backupPathFor(target.folder, target.name, target.status.st_ino);
    struct stat backupInfo
    {
    };
    return lstat(kept.c_str(), &backupInfo) == 0 ? kept : std::string();
}

} // namespace

std::string interruptedRewriteBackup(const std::string &path)
{
    SaveTarget target;
    return backupBeside(path, target, false);
}

int restoreInterruptedRewrite(const std::string &path, std::string &backup)
{
    SaveTarget target;
    const std::string kept = backupBeside(path, target, true);
    if (kept.empty())
        return 0;
    int fault = putBack(target.path, kept, target.status);
    if (fault == 0)
        fault = syncFolder(target.folder);
    if (fault != 0)
        backup = kept;
    return fault;
}

} // namespace files
