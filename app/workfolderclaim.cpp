#include "workfolderclaim.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace app {

namespace {

constexpr std::string_view kLockFileName = ".quorvel.lock";
constexpr std::string_view kSubfolderPrefix = "instance-";

// Opens `folder`'s lock file (creating it) and takes its lock; -1 when it is taken already or
// cannot be opened, with errno telling which.
int lockFolder(const std::string &folder)
{
    const int file = open((folder + std::string(kLockFileName)).c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return -1;
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        close(file);
        errno = reason;
        return -1;
    }
    return file;
}

} // namespace

WorkFolderClaim::WorkFolderClaim(const std::string &folder) : m_folder(folder)
{
    m_lock = lockFolder(folder);
    if (m_lock >= 0) {
        removeAbandonedSubfolders(folder);
        return;
    }
    if (errno == EWOULDBLOCK)
        makePrivateSubfolder(folder);
}

WorkFolderClaim::~WorkFolderClaim()
{
    if (m_privateSubfolder) {
        // Removed while still locked, so that no first claimant takes it for abandoned.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    if (m_lock >= 0)
        close(m_lock);
}

bool WorkFolderClaim::makePrivateSubfolder(const std::string &folder)
{
    // Made under a name that no cleaner looks at, locked, and only then given its real name.
    std::string making = folder + ".new-XXXXXX";
    if (mkdtemp(making.data()) == nullptr)
        return false;
    const std::string unique = making.substr(making.size() - 6);
    const std::string subfolder = folder + std::string(kSubfolderPrefix) + unique + '/';
    const int lock = lockFolder(making + '/');
    if (lock < 0 ||
        std::rename(making.c_str(), subfolder.substr(0, subfolder.size() - 1).c_str()) != 0) {
        if (lock >= 0)
            close(lock);
        std::error_code ignored;
        std::filesystem::remove_all(making, ignored);
        return false;
    }
    m_lock = lock;
    m_folder = subfolder;
    m_privateSubfolder = true;
    return true;
}

void WorkFolderClaim::removeAbandonedSubfolders(const std::string &folder) const
{
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kSubfolderPrefix) || !entry.is_directory(error) ||
            entry.is_symlink(error))
            continue;
        // A lock that is taken, or that cannot be taken at all, belongs to a running program.
        const int lock = lockFolder(entry.path().string() + '/');
        if (lock < 0)
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
        close(lock);
    }
}

} // namespace app
