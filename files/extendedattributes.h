#pragma once

#include <string>
#include <utility>
#include <vector>

namespace files {

/// A file's extended attributes (its ACL in system.posix_acl_access, user.*, security.*, ...),
/// each name with its value.
using ExtendedAttributes = std::vector<std::pair<std::string, std::string>>;

/// Gives the new file `to` exactly the extended attributes of the file at `from`: each is set
/// where its value differs, and one the new file has of its own (a folder's default ACL) and
/// `from` has not is removed. Returns 0, or the fault when one cannot be reproduced (the file
/// system or this process's rights refuse it), so that the caller keeps the old file's identity
/// another way. A file system without extended attributes has none to copy. `kept` gets the
/// attributes that a write drops (security.capability), for giveBackAfterWrite.
/// `fromFd`, when not -1, is that file open for reading, whose attributes are read through it.
int copyExtendedAttributes(const std::string &from, int to, ExtendedAttributes &kept,
                           int fromFd = -1);

/// Sets `kept` again on `fd` once its content is written. Returns 0 or the fault.
int giveBackAfterWrite(int fd, const ExtendedAttributes &kept);

} // namespace files
