#include "filefault.h"

#include <cstring>

namespace files {

std::string faultReason(int fault)
{
    if (fault == kNotRegularFile)
        return "Not a regular file";
    return std::strerror(fault);
}

} // namespace files
