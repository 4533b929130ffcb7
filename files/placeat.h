#pragma once

#include <string>
#include <sys/types.h>

namespace files {

/// Where a call that takes a path finds its file: the open folder `folder` (AT_FDCWD for the
/// current one) and `name` in it. Valid while the path it was taken from lives.
struct PlaceAt
{
    int folder;
    const char *name;
};

/// The place of `path` for the *at calls. A path through an open folder's descriptor
/// ("/proc/self/fd/N/REST", as FolderHandle::pathOf makes them) is REST in the folder N: the
/// same file the system would find, without its lookup through /proc, which costs several times
/// a plain one. Any other path is looked up as it is. REST empty names the folder itself (".").
PlaceAt placeAt(const std::string &path);

/// open(), unlink() and rename() of paths taken as placeAt() takes them; each returns what the
/// system call does, with errno set on failure.
int openPlace(const std::string &path, int flags, mode_t mode = 0);
int unlinkPlace(const std::string &path);
int renamePlace(const std::string &from, const std::string &to);

} // namespace files
