/*
 * Turns a fault into words: the negative in-house codes first, everything else through strerror.
 */
#include "filefault.h"

#include <cstring>

namespace files {

std::string faultReason(int fault)
{
    if (fault == kNotRegularFile)
        return "Not a regular file";
    if (fault == kChangedWhileOptimized)
        return "Changed while being optimized";
    return std::strerror(fault);
}

} // namespace files
