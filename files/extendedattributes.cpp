#include "extendedattributes.h"

#include "descriptor.h"
#include "placeat.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/xattr.h>

namespace files {

namespace {

// A write by a process without CAP_FSETID takes this one away, as it does set-user-ID bits.
constexpr std::string_view kDroppedByWrite = "security.capability";

bool unsupported(int fault)
{
    return fault == ENOTSUP || fault == EOPNOTSUPP || fault == ENOSYS;
}

// The names in a list as listxattr gives it: each ends with a zero byte.
std::vector<std::string> namesIn(const std::string &list)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find('\0', at);
        names.emplace_back(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

// Calls `query(buffer, size)`, a listxattr or getxattr of some kind, until the buffer holds
// the whole answer. Returns 0 or the fault.
template <typename Query> int askWhole(Query query, std::string &answer)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = query(nullptr, 0);
        if (size < 0)
            return errno;
        answer.resize(static_cast<std::size_t>(size));
        if (size == 0)
            return 0;
        const ssize_t got = query(answer.data(), answer.size());
        if (got >= 0) {
            answer.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) // it grew meanwhile: ask again
            return errno;
    }
    return ERANGE;
}

} // namespace

int copyExtendedAttributes(const std::string &from, int to, ExtendedAttributes &kept, int fromFd)
{
    kept.clear();
    // A file in an open folder is read from its own descriptor, as the attribute calls take no
    // folder; the path is asked where it cannot be opened for reading.
    const PlaceAt place = placeAt(from);
    const Descriptor opened(
        fromFd >= 0 || place.folder == AT_FDCWD
            ? -1
            : openat(place.folder, place.name,
                     O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    const int source = fromFd >= 0 ? fromFd : opened.get();
    const auto listOld = [&](char *buffer, std::size_t size) {
        return source >= 0 ? flistxattr(source, buffer, size)
                           : listxattr(from.c_str(), buffer, size);
    };
    const auto getOld = [&](const std::string &name, char *buffer, std::size_t size) {
        return source >= 0 ? fgetxattr(source, name.c_str(), buffer, size)
                           : getxattr(from.c_str(), name.c_str(), buffer, size);
    };
    std::string oldList;
    if (const int fault = askWhole(listOld, oldList)) {
        return unsupported(fault) ? 0 : fault;
    }
    std::string newList;
    if (const int fault = askWhole(
            [&](char *buffer, std::size_t size) { return flistxattr(to, buffer, size); }, newList))
        return unsupported(fault) && oldList.empty() ? 0 : fault;
    const std::vector<std::string> oldNames = namesIn(oldList);
    for (const std::string &name : namesIn(newList)) {
        if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end() &&
            fremovexattr(to, name.c_str()) != 0)
            return errno;
    }
    for (const std::string &name : oldNames) {
        std::string value;
        if (const int fault =
                askWhole([&](char *buffer, std::size_t size) { return getOld(name, buffer, size); },
                         value)) {
            if (fault == ENODATA)
                continue; // gone meanwhile
            return fault;
        }
        std::string current;
        const bool same =
            askWhole([&](char *buffer,
                         std::size_t size) { return fgetxattr(to, name.c_str(), buffer, size); },
                     current) == 0 &&
            current == value;
        if (!same && fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
        if (name == kDroppedByWrite)
            kept.emplace_back(name, std::move(value));
    }
    return 0;
}

int giveBackAfterWrite(int fd, const ExtendedAttributes &kept)
{
    for (const auto &[name, value] : kept) {
        if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    return 0;
}

} // namespace files
