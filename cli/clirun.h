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

/// Which of the standard streams are terminals.
struct Terminals
{
    /// Standard output: a diff is coloured there with --color auto.
    bool output = false;
    /// Standard error: a batch shows its progress there.
    bool error = false;
};

/// The whole command: parses `arguments` (those after the program name), loads the options
/// and optimizes (or, with --check, --list-different or --diff, reviews) every input, "-"
/// through `in` and `out`; help, version, the paths of --list-different, the diff and a
/// report to "-" go to `out`, the line per file, failures, usage errors, the summary and (on
/// a terminal) the progress to `err`. Returns the exit status: for a review 0 when no file
/// would change, 1 when one would, 2 when one could not be read or optimized.
int runCli(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out,
           std::ostream &err, Terminals terminals = {});

} // namespace cli
