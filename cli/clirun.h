#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

/// The exit statuses of quorvel-cli.
enum ExitStatus : int {
    kAllSucceeded = 0,
    kSomeFailed = 1,
    kUsageError = 2,
};

/// The whole command: parses `arguments` (those after the program name), loads the options
/// and optimizes every input, "-" through `in` and `out`; help and version go to `out`, the
/// line per file, failures, usage errors, the summary and (when `errorIsTerminal`) the
/// progress to `err`. Returns the exit status.
int runCli(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out,
           std::ostream &err, bool errorIsTerminal = false);

} // namespace cli
