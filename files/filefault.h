#pragma once

#include <string>

namespace files {

/// Why reading or writing a file failed: a system error number (errno), or kNotRegularFile
/// for a FIFO, device or socket, which are refused before they are read or written. 0 means
/// no fault.
inline constexpr int kNotRegularFile = -1;

/// The fault in words, as the system gives them ("No space left on device").
std::string faultReason(int fault);

} // namespace files
