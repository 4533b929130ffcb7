#include "placeat.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace files {

PlaceAt placeAt(const std::string &path)
{
    constexpr std::string_view kThroughDescriptor = "/proc/self/fd/";
    const std::string_view whole = path;
    if (!whole.starts_with(kThroughDescriptor))
        return {AT_FDCWD, path.c_str()};
    std::size_t at = kThroughDescriptor.size();
    int folder = 0;
    // Up to nine digits: every descriptor number fits, and the sum cannot overflow.
    const std::size_t digitsEnd = std::min(whole.size(), at + 9);
    while (at < digitsEnd && whole[at] >= '0' && whole[at] <= '9')
        folder = folder * 10 + (whole[at++] - '0');
    const std::size_t digits = at - kThroughDescriptor.size();
    // A descriptor itself (no "/" after its number) is a link to its file, looked up as such;
    // a number with a leading zero names no descriptor there.
    if (digits == 0 || (digits > 1 && whole[kThroughDescriptor.size()] == '0') ||
        at >= whole.size() || whole[at] != '/')
        return {AT_FDCWD, path.c_str()};
    const char *rest = path.c_str() + at + 1;
    return {folder, *rest == '\0' ? "." : rest};
}

int openPlace(const std::string &path, int flags, mode_t mode)
{
    const PlaceAt place = placeAt(path);
    return openat(place.folder, place.name, flags, mode);
}

int unlinkPlace(const std::string &path)
{
    const PlaceAt place = placeAt(path);
    return unlinkat(place.folder, place.name, 0);
}

int renamePlace(const std::string &from, const std::string &to)
{
    const PlaceAt source = placeAt(from);
    const PlaceAt target = placeAt(to);
    return renameat(source.folder, source.name, target.folder, target.name);
}

} // namespace files
