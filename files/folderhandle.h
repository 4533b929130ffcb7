#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace files {

/// An open folder whose files are read and written through its descriptor, so that whatever
/// becomes of the folder's path meanwhile (renamed, swapped for a link) no file is written
/// anywhere but in this folder. Folders below it are opened one name at a time, never
/// through a link.
class FolderHandle : public std::enable_shared_from_this<FolderHandle>
{
public:
    /// Opens the folder at `path`, a link named there followed; null with the fault in `fault`.
    static std::shared_ptr<const FolderHandle> open(const std::string &path, int &fault);

    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    /// The folder `below` (names joined by "/"; empty for this one), each name opened in its
    /// parent with O_NOFOLLOW: a link on the way fails with ELOOP or ENOTDIR. A folder still
    /// open from an earlier call is shared rather than opened again. Null with the fault in
    /// `fault`.
    std::shared_ptr<const FolderHandle> openBelow(std::string_view below, int &fault) const;

    /// A path that names `name` in this folder through its descriptor (/proc/self/fd/N/NAME):
    /// the system looks it up from the open folder, as openat() on the descriptor does, for
    /// every call that takes a path (open, rename, link, unlink, a folder's flush). Valid while
    /// this handle lives. Without /proc, the folder's real path as it was when opened.
    std::string pathOf(std::string_view name) const;

    int descriptor() const { return m_fd; }

private:
    FolderHandle(int fd, std::string realPath);

    int m_fd;
    std::string m_prefix; // what pathOf puts before a name, ending with "/"
    mutable std::mutex m_mutex;
    mutable std::map<std::string, std::weak_ptr<const FolderHandle>, std::less<>> m_below;
};

} // namespace files
