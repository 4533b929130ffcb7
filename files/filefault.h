#pragma once

#include <string>

namespace files {

/// Why reading or writing a file failed: a system error number (errno), or kNotRegularFile
/// for a FIFO, device or socket, which are refused before they are read or written. 0 means
/// no fault.
inline constexpr int kNotRegularFile = -1;

/// A save's fault when the file it replaces changed after it was read (PendingSave::
/// expectUnchanged): another program wrote it meanwhile, and its change is kept.
inline constexpr int kChangedWhileOptimized = -2;

/// The fault in words, as the system gives them ("No space left on device").
std::string faultReason(int fault);

} // namespace files
