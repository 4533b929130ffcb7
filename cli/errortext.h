#pragma once

#include "engine/fileerror.h"

#include <string>
#include <string_view>

namespace cli {

/// `text` as a report shows it: every control byte (0-31 and 127) and the backslash written
/// as an escape (\n, \r, \t, \\, \xHH), so that a file name can neither break a report line
/// nor forge one. Other bytes are kept.
std::string escapedForReport(std::string_view text);

/// The window's file error with the system's reason after it, "Cannot create file out.html:
/// No space left on device"; `fault` is an errno value or engine::kNotRegularFile, and 0
/// leaves the reason out.
std::string fileFailureText(engine::FileError::Kind kind, const std::string &path, int fault);

/// The line that reports `message` on standard error: "quorvel-cli: ", the message escaped,
/// a line break.
std::string errorLine(std::string_view message);

} // namespace cli
