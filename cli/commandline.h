#pragma once

#include "lineendings.h"

#include "engine/options.h"
#include "engine/textencoding.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

/// A command line that cannot be carried out; what() is the one-line reason.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// One `--set KEY=0|1` (or --protect): the switch and the state it gets for this run.
struct SwitchOverride
{
    /// None: the protections (the key Protect), which are no rule switch.
    std::optional<engine::Switch> which;
    bool on;

    bool operator==(const SwitchOverride &) const = default;
};

/// When a diff is coloured.
enum class ColorChoice { Auto, Always, Never };

/// What the command line asks for, after its syntax has been checked.
struct CommandLine
{
    enum class Action { Optimize, ShowHelp, ShowVersion };

    Action action = Action::Optimize;
    /// The settings file given with --settings; the default one beside the program when absent.
    std::optional<std::string> settingsPath;
    /// Without --settings, each input's settings come from the nearest .quorvel.ini above it
    /// (SiteSettings); off with --no-config-search.
    bool configSearch = true;
    /// The --set and --protect options, in the order given; a later one for the same switch
    /// wins.
    std::vector<SwitchOverride> overrides;
    /// The output given with -o: a file for a single input, "-" for standard output, or a
    /// folder (a path ending in "/", or an existing folder) for any number of inputs.
    std::optional<std::string> outputPath;
    /// The files (and with -r, folders) to optimize, "-" standing for standard input; at least
    /// one unless --files-from is given.
    std::vector<std::string> inputs;
    /// --files-from: a file holding more inputs, "-" for standard input.
    std::optional<std::string> fileListPath;
    /// -0: the file list's names end with NUL bytes instead of line breaks, and so do the
    /// names that --list-different prints.
    bool nulSeparated = false;
    /// -r: folders among the inputs are walked for the files matching `includes`.
    bool recursive = false;
    /// The --include patterns, in the order given; empty takes "*.htm" and "*.html" in any
    /// letter case.
    std::vector<std::string> includes;
    /// The walk's rules besides the names taken (WalkRules): --exclude patterns in the order
    /// given, --exclude-from files, --hidden and -L.
    std::vector<std::string> excludes;
    std::vector<std::string> excludeListPaths;
    bool hidden = false;
    bool followLinks = false;
    /// --copy-others: the files a walk finds that match no include are copied into the output
    /// folder as they are.
    bool copyOthers = false;
    /// How many files may be optimized at the same time; 0 (no -j) for one per processor
    /// that this process may run on.
    int jobs = 0;
    /// --encoding: how each file's bytes are read, which decides the table's texts.
    engine::EncodingRequest encoding = engine::EncodingRequest::Auto;
    bool quiet = false;
    /// --check: "would change: PATH" for each file the run would change; nothing is written.
    bool check = false;
    /// -l, --list-different: the path of each file the run would change on standard output.
    bool listDifferent = false;
    /// --diff: a unified diff of what the run would write, on standard output.
    bool diff = false;
    /// --color: whether the diff is coloured; Auto colours it on a terminal.
    ColorChoice color = ColorChoice::Auto;
    /// --report: where the JSON Lines report goes, "-" for standard output.
    std::optional<std::string> reportPath;
    /// --line-endings.
    LineEndings lineEndings = LineEndings::CrLf;
    /// --strict: a file on which the run finds any hazard is not written.
    bool strict = false;

    /// True for --check, --list-different and --diff, which write no file.
    bool reviews() const { return check || listDifferent || diff; }

    bool operator==(const CommandLine &) const = default;
};

/// Parses the arguments that follow the program name. --help and --version end the parsing
/// and ask for nothing else. Switch names in --set (and Protect) are matched ignoring the case
/// of ASCII letters, as in the settings file. Throws UsageError for an unknown option, an option
/// without its value, an unknown switch or a value other than 0 or 1 in --set, a job count that
/// is not a whole number from 1 up, an --encoding other than auto, windows-1251 or utf-8 (in any
/// letter case), an --include or --exclude pattern that PathGlob refuses, a --color other
/// than auto, always or never, a --line-endings other than crlf or keep, -o, --settings,
/// --report or --files-from given twice, -0 without --files-from or --list-different, -o with
/// --check, --list-different or --diff, standard output asked for by two of --report -,
/// --diff, --list-different and the result of "-", "-" given twice (as an input or as the file
/// list), or no input at all.
CommandLine parseCommandLine(const std::vector<std::string> &arguments);

/// The full help text shown by --help, ending with a line break.
std::string helpText();

/// The short text shown after a usage error, ending with a line break.
std::string shortUsageText();

/// The version line shown by --version, ending with a line break.
std::string versionText();

} // namespace cli
