/*
 * Turns the program's arguments into a CommandLine, or throws UsageError with a message fit to
 * show, and supplies the usage, help and version texts. One pass from left to right sorts
 * arguments into inputs and options; an option may consume the argument after it, and small
 * converters turn option texts into typed values. Rules that join several options are tested after
 * that pass, so those options may come in either order. Paths are recorded here, not opened.
 */
#include "commandline.h"

#include "pathglob.h"

#include "engine/bytetext.h"
#include "settings/settingskeys.h"

#include <charconv>
#include <string_view>

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION must name the program's version"
#endif

namespace cli {

namespace {

// One spelling for both directions: standard input as an INPUT or as the --files-from list,
// standard output for -o and --report.
constexpr std::string_view kStandardStream = "-";

// Accepts a whole decimal number from 1 up. A count given by the user is therefore positive, and
// optimize() relies on that: it takes the processor count when jobs is not above zero.
int parseJobCount(std::string_view text)
{
    int jobs = 0;
    const char *end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, so " 4" and "+4" fail. It stops at the
    // first character that is no digit, so for "4x" the conversion succeeds but stop is not end. A
    // number too large for int comes back as an error and leaves jobs at 0.
    const auto [stop, error] = std::from_chars(text.data(), end, jobs);
    if (text.empty() || error != std::errc() || stop != end || jobs < 1)
        throw UsageError("invalid job count '" + std::string(text) + "'");
    return jobs;
}

// Letter case is ignored, so "UTF-8" and "utf-8" are the same request; the spelling is otherwise
// exact, and "utf8" is refused.
engine::EncodingRequest parseEncoding(std::string_view text)
{
    using engine::equalIgnoringAsciiCase;
    if (equalIgnoringAsciiCase(text, "auto"))
        return engine::EncodingRequest::Auto;
    if (equalIgnoringAsciiCase(text, "windows-1251"))
        return engine::EncodingRequest::Windows1251;
    if (equalIgnoringAsciiCase(text, "utf-8"))
        return engine::EncodingRequest::Utf8;
    throw UsageError("--encoding takes auto, windows-1251 or utf-8, not '" + std::string(text) +
                     "'");
}

// Unlike the encoding names, these words must be in lower case: "Always" is refused.
ColorChoice parseColor(std::string_view text)
{
    if (text == "auto")
        return ColorChoice::Auto;
    if (text == "always")
        return ColorChoice::Always;
    if (text == "never")
        return ColorChoice::Never;
    throw UsageError("--color takes auto, always or never, not '" + std::string(text) + "'");
}

// Exact lower case here too. An unknown word is an error and not a fallback to the default,
// because the choice decides which bytes are written.
LineEndings parseLineEndings(std::string_view text)
{
    if (text == "crlf")
        return LineEndings::CrLf;
    if (text == "keep")
        return LineEndings::Keep;
    throw UsageError("--line-endings takes crlf or keep, not '" + std::string(text) + "'");
}

// Turns "KEY=0" or "KEY=1" into one override. The key is tested before the value, so "nosuch=5" is
// reported as an unknown switch, not as a bad value.
SwitchOverride parseOverride(std::string_view text)
{
    // The first equals sign splits the text, and the rest belongs to the value: "chkP=1=0" gives
    // key "chkP" and value "1=0", which is refused below.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("--set needs KEY=0 or KEY=1, not '" + std::string(text) + "'");
    const std::string_view key = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    const std::optional<engine::Switch> which = settings::switchFromKey(key);
    // The protection key is no engine switch, so switchFromKey() finding nothing is an error only
    // when the key is not that one either.
    if (!which && !engine::equalIgnoringAsciiCase(key, settings::kProtectKey))
        throw UsageError("unknown switch '" + std::string(key) + "'");
    if (value != "0" && value != "1")
        throw UsageError("switch " + std::string(key) + " takes 0 or 1, not '" +
                         std::string(value) + "'");
    // An empty `which` stands for protection: "Protect=1" becomes {nullopt, true}, the same entry
    // that --protect adds, and "Protect=0" becomes {nullopt, false}.
    return SwitchOverride{which, value == "1"};
}

// Walks the arguments; an option's value is either attached ("-j4", "--jobs=4") or the next
// argument ("-j 4").
class Parser
{
public:
    explicit Parser(const std::vector<std::string> &arguments) : m_arguments(arguments) {}

    // Runs once for each Parser, as the position and the result are members that are never reset.
    // The checks across options come after the loop, when every argument has been seen.
    CommandLine parse()
    {
        bool optionsEnded = false;
        while (m_next < m_arguments.size()) {
            // The position moves on before the argument is examined, so takeNextArgument() finds
            // the value and not the option itself.
            const std::string_view argument = m_arguments[m_next++];
            // A lone "-" has to be recognised before the test for a leading dash, or it would be
            // refused as an unknown option. After "--" even "-h" is an input.
            if (optionsEnded || argument == kStandardStream || !argument.starts_with('-')) {
                addInput(argument);
                continue;
            }
            if (argument == "--") {
                optionsEnded = true;
                continue;
            }
            // Returns at once, so later arguments are not examined and the checks below do not
            // apply: "--help --bogus" shows the help without any input named. An error in an
            // earlier argument still wins, as in "--bogus --help".
            if (argument == "-h" || argument == "--help") {
                m_result.action = CommandLine::Action::ShowHelp;
                return m_result;
            }
            if (argument == "--version") {
                m_result.action = CommandLine::Action::ShowVersion;
                return m_result;
            }
            parseOption(argument);
        }
        // A list counts as a source of inputs whatever it holds, since it has not been read yet.
        if (m_result.inputs.empty() && !m_result.fileListPath)
            throw UsageError("no input file");
        // Tested here and not when -0 is met, so that "-0 --files-from LIST" works as well as the
        // reverse order. NUL separates the names read from a list and ends those printed by
        // --list-different; without either it would have no effect.
        if (m_result.nulSeparated && !m_result.fileListPath && !m_result.listDifferent)
            throw UsageError("-0 needs --files-from or --list-different");
        checkOutputs();
        return m_result;
    }

private:
    // The review modes write no file, and standard output carries one thing at most.
    void checkOutputs() const
    {
        // Comes first so that, below, an output path implies a run that writes its results.
        if (m_result.reviews() && m_result.outputPath)
            throw UsageError("-o cannot go with --check, --list-different or --diff, which "
                             "write no file");
        // With -o the path alone decides. Without it, a writing run sends a result to standard
        // output only for an input "-". Standard input may instead have been taken by
        // "--files-from -", which is a list and gives no result of its own, hence the last
        // condition.
        const bool resultToStandardOutput = m_result.outputPath
                                                ? *m_result.outputPath == kStandardStream
                                                : !m_result.reviews() && m_standardInputTaken &&
                                                      m_result.fileListPath != kStandardStream;
        // Each condition adds 0 or 1, and an absent report path compares unequal to "-". "--diff
        // -l" makes 2 and is refused, as is "--report - -", while "--check --report -" makes 1 and
        // passes, because --check prints on standard error.
        const int toStandardOutput = (m_result.reportPath == kStandardStream) + m_result.diff +
                                     m_result.listDifferent + resultToStandardOutput;
        if (toStandardOutput > 1)
            throw UsageError("only one of --report -, --diff, --list-different and the result "
                             "of '-' can write standard output");
    }

    // Each branch handles one option and returns; reaching the end means that nothing matched.
    // Short options cannot be bundled: "-qr" is unknown. Where a second value would silently
    // replace a path, the repeat is refused; for --color, --line-endings, --encoding and --jobs
    // the last one wins, and --set and the patterns accumulate.
    void parseOption(std::string_view argument)
    {
        if (argument == "-q" || argument == "--quiet") {
            m_result.quiet = true;
            return;
        }
        if (argument == "-r" || argument == "--recursive") {
            m_result.recursive = true;
            return;
        }
        if (argument == "-0" || argument == "--null") {
            m_result.nulSeparated = true;
            return;
        }
        if (argument == "--check") {
            m_result.check = true;
            return;
        }
        if (argument == "-l" || argument == "--list-different") {
            m_result.listDifferent = true;
            return;
        }
        if (argument == "--diff") {
            m_result.diff = true;
            return;
        }
        if (argument == "--protect") {
            // Joins the same list as the --set entries, so the order in which the two were given
            // is kept.
            m_result.overrides.push_back({std::nullopt, true});
            return;
        }
        if (argument == "--strict") {
            m_result.strict = true;
            return;
        }
        // The test is for the presence of a value, not for its content: "--color=" yields an empty
        // text that goes to parseColor() and is refused there. valueOf() may already have consumed
        // the next argument, so a match has to be handled in its own branch.
        if (const auto choice = valueOf(argument, "--color", "")) {
            m_result.color = parseColor(*choice);
            return;
        }
        if (const auto endings = valueOf(argument, "--line-endings", "")) {
            m_result.lineEndings = parseLineEndings(*endings);
            return;
        }
        if (const auto path = valueOf(argument, "--report", "")) {
            if (m_result.reportPath)
                throw UsageError("--report given twice");
            m_result.reportPath = std::string(*path);
            return;
        }
        // Tried in the middle of the chain; false means that no argument was consumed, so the
        // remaining options can still be tested.
        if (parseWalkOption(argument))
            return;
        if (const auto path = valueOf(argument, "--files-from", "")) {
            if (m_result.fileListPath)
                throw UsageError("--files-from given twice");
            // Claims standard input for the list, so an input "-" before or after this option is
            // an error: one stream cannot hold both the names and a page.
            if (*path == kStandardStream)
                takeStandardInput();
            m_result.fileListPath = std::string(*path);
            return;
        }
        if (argument == "--no-config-search") {
            m_result.configSearch = false;
            return;
        }
        if (const auto path = valueOf(argument, "--settings", "")) {
            if (m_result.settingsPath)
                throw UsageError("--settings given twice");
            m_result.settingsPath = std::string(*path);
            return;
        }
        // Overrides are collected, not applied: loadRunOptions() takes them together with the
        // settings text, and the site settings receive the same list.
        if (const auto assignment = valueOf(argument, "--set", "")) {
            m_result.overrides.push_back(parseOverride(*assignment));
            return;
        }
        if (const auto path = valueOf(argument, "--output", "-o")) {
            if (m_result.outputPath)
                throw UsageError("-o given twice");
            m_result.outputPath = std::string(*path);
            return;
        }
        if (const auto encoding = valueOf(argument, "--encoding", "")) {
            m_result.encoding = parseEncoding(*encoding);
            return;
        }
        // Accepts "-j 4", "-j4", "--jobs 4" and "--jobs=4"; each reaches parseJobCount() as "4".
        if (const auto count = valueOf(argument, "--jobs", "-j")) {
            m_result.jobs = parseJobCount(*count);
            return;
        }
        throw UsageError("unknown option '" + std::string(argument) + "'");
    }

    // The options that decide what a folder walk takes; false for any other.
    bool parseWalkOption(std::string_view argument)
    {
        if (argument == "--hidden") {
            m_result.hidden = true;
            return true;
        }
        if (argument == "-L" || argument == "--follow") {
            m_result.followLinks = true;
            return true;
        }
        if (argument == "--copy-others") {
            m_result.copyOthers = true;
            return true;
        }
        // The text is kept and the parsed glob dropped, since building it serves only as a check
        // of the pattern.
        if (const auto pattern = valueOf(argument, "--include", "")) {
            static_cast<void>(PathGlob(*pattern)); // refused now, before any work
            m_result.includes.emplace_back(*pattern);
            return true;
        }
        if (const auto pattern = valueOf(argument, "--exclude", "")) {
            static_cast<void>(PathGlob(*pattern));
            m_result.excludes.emplace_back(*pattern);
            return true;
        }
        // Only the path is kept; optimize() reads the file later and appends its patterns to the
        // excludes given directly.
        if (const auto path = valueOf(argument, "--exclude-from", "")) {
            m_result.excludeListPaths.emplace_back(*path);
            return true;
        }
        return false;
    }

    // The value of the option `longName` (as "--name VALUE" or "--name=VALUE") or `shortName`
    // (as "-x VALUE" or "-xVALUE") when `argument` is that option; nothing otherwise.
    std::optional<std::string_view> valueOf(std::string_view argument, std::string_view longName,
                                            std::string_view shortName)
    {
        // The separate form comes first: an option that is the whole argument must take its value
        // from the next one, or "-j" would match the attached form below with an empty value.
        if (argument == longName || (!shortName.empty() && argument == shortName))
            return takeNextArgument(argument);
        // The equals sign is required, which keeps names with a common beginning apart:
        // "--exclude-from=list" starts with "--exclude", but "-" follows there, so it is not taken
        // for that option.
        if (argument.starts_with(longName) && argument.substr(longName.size()).starts_with('='))
            return argument.substr(longName.size() + 1);
        // Every text starts with an empty one, so without the first test an option that has no
        // short name would match any argument. For "-j4" the value is "4"; an equals sign is not
        // removed here, so "-j=4" gives "=4".
        if (!shortName.empty() && argument.starts_with(shortName))
            return argument.substr(shortName.size());
        return std::nullopt;
    }

    // Takes the argument as it stands, even with a leading dash, which is what lets "--report -"
    // work. It also means that "-o --check" names an output called "--check".
    std::string_view takeNextArgument(std::string_view option)
    {
        if (m_next == m_arguments.size())
            throw UsageError("option " + std::string(option) + " needs a value");
        return m_arguments[m_next++];
    }

    // Inputs keep the order of the command line, and duplicates are not looked for, except that
    // standard input can be claimed only once.
    void addInput(std::string_view input)
    {
        if (input == kStandardStream)
            takeStandardInput();
        m_result.inputs.emplace_back(input);
    }

    // Shared by the inputs and --files-from, because a stream can be read to its end only once.
    void takeStandardInput()
    {
        if (m_standardInputTaken)
            throw UsageError("standard input '-' given twice");
        m_standardInputTaken = true;
    }

    // Not owned, and the values cut from the arguments are views into these strings. What goes
    // into the result is copied or converted, so the CommandLine does not depend on them.
    const std::vector<std::string> &m_arguments;
    // The first argument not yet read. It is advanced by the loop and by takeNextArgument(), so an
    // option's value is not seen again as an input.
    std::size_t m_next = 0;
    // Set by an input "-" and by "--files-from -" alike; checkOutputs() has to tell the two apart.
    bool m_standardInputTaken = false;
    // Options that are not given keep the defaults of CommandLine itself.
    CommandLine m_result;
};

// Shared by the full help and by the short text after a usage error, so a new option needs its
// place here as well as its paragraph in helpText().
constexpr std::string_view kUsageLine =
    "Usage: quorvel-cli [--settings FILE | --no-config-search] [--set KEY=0|1]...\n"
    "                   [--encoding ENC] [-j N]\n"
    "                   [-o OUTPUT] [-r] [--include GLOB]... [--exclude GLOB]...\n"
    "                   [--exclude-from FILE]... [--hidden] [-L] [--copy-others]\n"
    "                   [--files-from LIST [-0]] [-q] [--check] [-l] [--diff [--color WHEN]]\n"
    "                   [--report FILE] [--line-endings crlf|keep] [--protect] [--strict]\n"
    "                   [--] INPUT...\n";

} // namespace

// The Parser lives only for this call; the result is returned by value and holds no view into
// `arguments`.
CommandLine parseCommandLine(const std::vector<std::string> &arguments)
{
    return Parser(arguments).parse();
}

// Describes behaviour that is decided elsewhere too, such as the exit statuses, the defaults and
// the line formats, so a change there needs the matching change here.
std::string helpText()
{
    // The string has to be made first, as a string_view cannot be joined to a literal with +. The
    // lines after it are adjacent literals that form a single one, so each needs its own line end.
    return std::string(kUsageLine) +
           "Optimizes HTML files with the options of the desktop program.\n"
           "Each INPUT is rewritten in place; \"-\" reads standard input and writes standard\n"
           "output. Saves write CR LF line ends by default (see --line-endings). A file that\n"
           "the run leaves byte for byte as it was is not written at all. One line per file\n"
           "on standard error gives its bytes on disk before and after and the per cent\n"
           "saved (of the text measured with CR LF line ends), and a batch of several files\n"
           "ends with a summary line. On a terminal, a batch running longer than a second\n"
           "shows its progress on standard error.\n"
           "\n"
           "  --settings FILE  read the options of every input from FILE (the file is never\n"
           "                   written). Without it, each input's options come from the\n"
           "                   nearest .quorvel.ini in its folder or a folder above it, up\n"
           "                   to the root, and else from the desktop program's quorvel.ini\n"
           "  --no-config-search  take the desktop program's quorvel.ini for every input,\n"
           "                   without looking for .quorvel.ini files\n"
           "  --set KEY=0|1    turn one switch off or on for this run (chkP=1 also turns chkPe\n"
           "                   on); KEY is one of chkP chkPe chkLIe chkNBSP chkFONT chkFACE\n"
           "                   chkQuot chkComment chkES chkBS chkStoB chkEMtoI chkBQtoUL chkJa\n"
           "                   chkScroll, or Protect (see --protect), in any letter case\n"
           "  --protect        the same as --set Protect=1: the rules leave <pre> and\n"
           "                   <textarea> blocks byte for byte, keep document types,\n"
           "                   conditional comments and server-side includes, delete only the\n"
           "                   tag p itself under chkP, remove face= only as an attribute of a\n"
           "                   tag, keep the quotes of a value that needs them and the spaces in\n"
           "                   the strings of a script line\n"
           "  --strict         leave a file on which the run finds any hazard as it is:\n"
           "                   \"PATH: skipped: N hazards\" on standard error, exit status 1,\n"
           "                   the other files are still done\n"
           "  --encoding ENC   how the files' text is read: auto (the default) takes UTF-8\n"
           "                   for a UTF-8 byte-order mark, a meta tag declaring charset\n"
           "                   utf-8 in the first 4 KB, or UTF-8 text that is not all ASCII,\n"
           "                   and Windows-1251 for anything else and for every file that is\n"
           "                   not valid UTF-8; windows-1251 or utf-8 reads every file so.\n"
           "                   The table's texts are stored in Windows-1251 and are applied\n"
           "                   to a UTF-8 file as the same characters in UTF-8\n"
           "  -o OUTPUT        write the result to OUTPUT, \"-\" for standard output (a single\n"
           "                   INPUT only); an OUTPUT ending in \"/\" or naming a folder takes\n"
           "                   any number of inputs and gets each result under its own name\n"
           "                   (a file found by -r keeps its path below the folder named);\n"
           "                   the inputs are left as they are\n"
           "  -r, --recursive  optimize the files in each INPUT folder and its subfolders:\n"
           "                   *.htm and *.html in any letter case, in byte order, each\n"
           "                   folder's files before its subfolders; hidden files and\n"
           "                   folders (.git, .svn, .hg among them) and links are left out.\n"
           "                   Files named themselves are always taken\n"
           "  --include GLOB   with -r, take the files whose names match GLOB instead of\n"
           "                   *.htm and *.html (may be given several times)\n"
           "  --exclude GLOB   with -r, leave out the files and folders whose path below the\n"
           "                   walked folder matches GLOB: * and ? within a name, [...], **\n"
           "                   for any number of folders; a GLOB without \"/\" matches a name\n"
           "                   at any depth, one ending in \"/\" folders only (may be given\n"
           "                   several times)\n"
           "  --exclude-from FILE  the --exclude patterns in FILE, one a line (empty lines and\n"
           "                   lines starting with # are skipped)\n"
           "  --hidden         with -r, walk hidden files and folders too\n"
           "  -L, --follow     with -r, follow links to files and folders, as long as they\n"
           "                   lead to a place inside the folders named\n"
           "  --copy-others    with -r and -o DIR/, also copy the files that the walk finds\n"
           "                   but does not optimize (the same exclusions apply) into DIR,\n"
           "                   keeping their permissions and modification times; a file\n"
           "                   already there with the same size and modification time is\n"
           "                   left alone\n"
           "  --files-from LIST  also optimize the inputs named in LIST, one per line, \"-\"\n"
           "                   for standard input\n"
           "  -0, --null       the names in LIST end with NUL bytes (find -print0)\n"
           "  -j N             optimize up to N files at a time (default: the number of\n"
           "                   processors the program may run on)\n"
           "  -q, --quiet      no line per file and no progress on standard error (failures\n"
           "                   and the summary are still shown)\n"
           "  --line-endings crlf|keep  crlf (the default) writes every line end as CR LF;\n"
           "                   keep writes a file whose line ends are all LF with LF\n"
           "  --report FILE    write a JSON Lines report to FILE (\"-\" for standard output):\n"
           "                   one object per file as it finishes, with its hazards, then a\n"
           "                   summary object with the hazards counted by kind\n"
           "\n"
           "Review (no file is written):\n"
           "  --check          print \"would change: PATH\" on standard error for each file\n"
           "                   the run would change, and \"PATH:LINE:COLUMN: hazard NAME\n"
           "                   (RULE)\" for each hazard\n"
           "  -l, --list-different  print the path of each file the run would change on\n"
           "                   standard output, one per line (NUL-terminated with -0)\n"
           "  --diff           print a unified diff of what the run would write on standard\n"
           "                   output; `quorvel-cli --diff -r site/ | patch -p1` gives what a\n"
           "                   run in place would\n"
           "  --color WHEN     colour the diff: auto (on a terminal, the default), always or\n"
           "                   never\n"
           "  -h, --help       show this text\n"
           "  --version        show the version\n"
           "\n"
           "Hazards are the places where a rule changes what a page shows or how a browser\n"
           "reads it: tag-not-p, doctype, conditional-comment, server-include,\n"
           "comment-text-left, preformatted-spaces, preformatted-trim, script-string-spaces,\n"
           "face-outside-tag, value-needs-quotes and foreign-charset (a meta charset other\n"
           "than windows-1251 and utf-8). They are found whether or not --protect holds the\n"
           "rule back, never change a byte, and the summary line counts them by kind.\n"
           "\n"
           "Exit status: 0 when every file succeeded, 1 when any failed or was skipped by\n"
           "--strict, 2 for a usage error.\n"
           "With --check, --list-different or --diff: 0 when no file would change, 1 when\n"
           "one would, 2 for a usage error or a file that could not be read or optimized.\n";
}

// Written right after the error message, both for errors found by the parser and for those that
// optimize() finds later.
std::string shortUsageText()
{
    return std::string(kUsageLine) + "Try 'quorvel-cli --help' for more information.\n";
}

std::string versionText()
{
    // Starting from a std::string makes each + join text; two plain literals could not be added.
    return std::string("quorvel-cli ") + QUORVEL_VERSION + "\n";
}

} // namespace cli
