/*
 * Puts a fault number into words, answering kNotRegularFile itself and leaving the others to
 * strerror().
 */
#include "filefault.h"

#include <cstring>

namespace engine {

std::string faultReason(int fault)
{
    if (fault == kNotRegularFile)
        return "Not a regular file";
    return std::strerror(fault);
}

} // namespace engine
