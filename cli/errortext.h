#pragma once

#include "files/fileerror.h"

#include <string>
#include <string_view>

namespace cli {

/// `text` as a report shows it: every control byte (0-31 and 127) and the backslash written
/// as an escape (\n, \r, \t, \\, \xHH), so that a file name can neither break a report line
/// nor forge one. Other bytes are kept.
std::string escapedForReport(std::string_view text);

/// The most bytes escapeForReport() writes for one byte.
inline constexpr std::size_t kMostEscapedBytes = 4;

/// The byte `c` as escapedForReport() shows it, written to `shown` (room for
/// kMostEscapedBytes); returns how many bytes it took. Async-signal-safe.
std::size_t escapeForReport(char c, char *shown) noexcept;

/// The window's file error with the system's reason after it, "Cannot create file out.html:
/// No space left on device"; `fault` is an errno value or files::kNotRegularFile, and 0
/// leaves the reason out.
std::string fileFailureText(files::FileError::Kind kind, const std::string &path, int fault);

/// What every line of an error on standard error begins with.
inline constexpr char kErrorLinePrefix[] = "quorvel-cli: ";

/// The message for an input that another process cut short while it was read: these around
/// the input's path.
inline constexpr char kCutShortOpening[] = "Cannot read file ";
inline constexpr char kCutShortClosing[] = ": it was cut short while being read";

/// The line that reports `message` on standard error: kErrorLinePrefix, the message escaped,
/// a line break.
std::string errorLine(std::string_view message);

} // namespace cli
