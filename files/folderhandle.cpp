/*
 * Opens folders and builds paths that go through their descriptors where /proc allows. open()
 * makes the first handle; openBelow() walks down from its descriptor name by name and remembers
 * the result weakly under m_mutex, so the map keeps no folder open. pathOf() puts m_prefix, fixed
 * at construction, before a name.
 */
#include "folderhandle.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace files {

namespace {

bool hasProcDescriptors()
{
    // Checked once per process, so each handle gets the same kind of prefix.
    static const bool has = access("/proc/self/fd", X_OK) == 0;
    return has;
}

} // namespace

FolderHandle::FolderHandle(int fd, std::string realPath) : m_fd(fd)
{
    // Descriptor 7 gives "/proc/self/fd/7/", which pathOf("a") turns into "/proc/self/fd/7/a".
    m_prefix = hasProcDescriptors() ? "/proc/self/fd/" + std::to_string(fd) : std::move(realPath);
    if (!m_prefix.ends_with('/'))
        m_prefix += '/';
}

FolderHandle::~FolderHandle()
{
    ::close(m_fd);
}

std::shared_ptr<const FolderHandle> FolderHandle::open(const std::string &path, int &fault)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fault = errno;
        return nullptr;
    }
    std::string real;
    if (!hasProcDescriptors()) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            real = resolved;
    }
    fault = 0;
    return std::shared_ptr<const FolderHandle>(new FolderHandle(fd, std::move(real)));
}

std::shared_ptr<const FolderHandle> FolderHandle::openBelow(std::string_view below,
                                                            int &fault) const
{
    fault = 0;
    while (below.starts_with('/'))
        below.remove_prefix(1);
    while (below.ends_with('/'))
        below.remove_suffix(1);
    if (below.empty())
        return shared_from_this();
    const std::lock_guard lock(m_mutex);
    const auto known = m_below.find(below);
    if (known != m_below.end()) {
        if (std::shared_ptr<const FolderHandle> open = known->second.lock())
            return open;
    }
    // The walk closes each descriptor it leaves; starting from a duplicate keeps m_fd open.
    int fd = ::dup(m_fd);
    std::string_view rest = below;
    while (fd >= 0 && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (name.empty() || name == ".")
            continue;
        // O_NOFOLLOW does not stop "..", which would climb out of this folder, so it fails with
        // EINVAL.
        const int next = name == ".." ? (errno = EINVAL, -1)
                                      : openat(fd, name.c_str(),
                                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close() may overwrite errno, which the fault after the loop is taken from.
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    if (fd < 0) {
        fault = errno;
        return nullptr;
    }
    std::shared_ptr<const FolderHandle> open(
        new FolderHandle(fd, hasProcDescriptors() ? std::string() : pathOf(below)));
    // Replaces an expired entry too, which a plain insert would leave in place.
    m_below.insert_or_assign(std::string(below), open);
    return open;
}

std::string FolderHandle::pathOf(std::string_view name) const
{
    return m_prefix + std::string(name);
}

} // namespace files
