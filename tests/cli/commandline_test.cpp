/*
 * Checks how arguments become a `CommandLine` and what the program does with a line it refuses or
 * answers at once. Two tables drive the parser alone: good lines are compared with a whole
 * expected `CommandLine`, bad ones with a part of the `UsageError` text. The last two tests go
 * through `cli::runCli` with string streams, to pin the exit status, which stream gets the text,
 * and that a refused line leaves the folder as it was. A new option needs a row in the good table
 * and, if it can be misused, one in the bad table.
 */
#include "cli/clirun.h"
#include "cli/commandline.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using cli::CommandLine;
using cli::parseCommandLine;
using engine::Switch;

// The expected result of a line that gives only inputs. Every other field keeps its default, so a
// row built from this also fails when the parser changes a field its options do not name.
CommandLine optimizing(std::vector<std::string> inputs)
{
    CommandLine commandLine;
    commandLine.inputs = std::move(inputs);
    return commandLine;
}

// One accepted line. `expected` is compared as a whole with `==`, so a field that operator leaves
// out would go unchecked here.
struct GoodLine
{
    const char *intent;
    std::vector<std::string> arguments;
    CommandLine expected;
};

// Builds the table in a function because most expected values are set field by field. Each
// `push_back` copies the `CommandLine` into its row, so the blocks below can go on changing the
// same object for the next row without altering the earlier ones.
std::vector<GoodLine> goodLines()
{
    std::vector<GoodLine> rows;
    rows.push_back({"nominal: one file, every default", {"page.htm"}, optimizing({"page.htm"})});
    {
        CommandLine all = optimizing({"in.htm"});
        all.settingsPath = "s.ini";
        // Overrides are a list in the order given, not a map: P set to 1 and later to 0 stays as
        // two entries, with ES between them.
        all.overrides = {{Switch::P, true}, {Switch::ES, false}, {Switch::P, false}};
        all.outputPath = "out.htm";
        all.quiet = true;
        rows.push_back({"nominal: every option, values as separate arguments",
                        {"--settings", "s.ini", "--set", "chkP=1", "--set", "chkES=0", "--set",
                         "chkP=0", "-o", "out.htm", "-q", "in.htm"},
                        all});
        rows.push_back({"nominal: every option, values attached",
                        {"--settings=s.ini", "--set=chkP=1", "--set=chkES=0", "--set=chkP=0",
                         "--output=out.htm", "--quiet", "in.htm"},
                        all});
        CommandLine shortOutput = all;
        rows.push_back({"nominal: -o with its value attached",
                        {"-oout.htm", "--settings", "s.ini", "--set", "chkP=1", "--set", "chkES=0",
                         "--set", "chkP=0", "--quiet", "in.htm"},
                        shortOutput});
    }
    {
        // These rows also mix the option with the inputs: it may stand before, between or after
        // them, and the inputs keep their order.
        CommandLine parallel = optimizing({"a", "b", "c"});
        parallel.jobs = 4;
        rows.push_back({"jobs: -j N", {"-j", "4", "a", "b", "c"}, parallel});
        rows.push_back({"jobs: -jN", {"a", "-j4", "b", "c"}, parallel});
        rows.push_back({"jobs: --jobs=N", {"a", "b", "--jobs=4", "c"}, parallel});
        // A repeated -j is accepted and replaces the earlier count, unlike -o, --settings and
        // --report, which are refused when given twice.
        rows.push_back(
            {"jobs: the last count wins", {"-j", "2", "a", "b", "c", "-j", "4"}, parallel});
    }
    {
        CommandLine encoded = optimizing({"a"});
        encoded.encoding = engine::EncodingRequest::Utf8;
        rows.push_back({"encoding: --encoding utf-8", {"--encoding", "utf-8", "a"}, encoded});
        encoded.encoding = engine::EncodingRequest::Windows1251;
        rows.push_back({"encoding: --encoding=NAME in any letter case, the last one wins",
                        {"--encoding=utf-8", "a", "--encoding=Windows-1251"},
                        encoded});
        // Naming auto after utf-8 takes the request back to the default, so the result equals that
        // of a line with no --encoding.
        rows.push_back({"encoding: auto is the default, and may be named",
                        {"--encoding", "utf-8", "--encoding", "auto", "a"},
                        optimizing({"a"})});
    }
    rows.push_back({"inputs: '-' is standard input, beside files",
                    {"a", "-", "b"},
                    optimizing({"a", "-", "b"})});
    // After '--' even --help is taken as a file name, so the action stays the default one. '-' is
    // still stored as '-', just as it is before '--'.
    rows.push_back({"inputs: '--' ends the options",
                    {"--", "-x", "--help", "-"},
                    optimizing({"-x", "--help", "-"})});
    rows.push_back({"inputs: '--' itself after '--' is a file", {"--", "--"}, optimizing({"--"})});
    {
        CommandLine caseFree = optimizing({"a"});
        caseFree.overrides = {{Switch::P, true}, {Switch::NBSP, false}, {Switch::Scroll, true}};
        rows.push_back({"set: switch names in any letter case, as in the settings file",
                        {"--set", "chkp=1", "--set=CHKNBSP=0", "--set", "ChkScroll=1", "a"},
                        caseFree});
    }
    {
        CommandLine guarded = optimizing({"a"});
        // An entry without a switch stands for Protect. It shares the list with the switches, so
        // the order between the two kinds is kept: --protect gives the first entry, chkP=1 the
        // second, protect=0 the third and PROTECT=1 the last. None replaces an earlier one.
        guarded.overrides = {
            {std::nullopt, true}, {Switch::P, true}, {std::nullopt, false}, {std::nullopt, true}};
        guarded.strict = true;
        rows.push_back({"protect: --protect and --set Protect=0|1 in order, --strict",
                        {"--protect", "--set", "chkP=1", "--set=protect=0", "--strict", "--set",
                         "PROTECT=1", "a"},
                        guarded});
    }
    {
        CommandLine walk = optimizing({"site", "b.htm"});
        walk.recursive = true;
        walk.includes = {"*.php", "index.*"};
        walk.outputPath = "out/";
        rows.push_back(
            {"walk: -r, --include twice, -o DIR/ with several inputs",
             {"-r", "--include", "*.php", "site", "--include=index.*", "-o", "out/", "b.htm"},
             walk});
        // The same object is reused, so what the walk row set has to be cleared first.
        walk.recursive = false;
        walk.includes = {};
        walk.inputs = {"x", "y"};
        // The name has no '/' at its end, so the text alone cannot tell whether it is a folder.
        // The parser therefore lets it pass, and the refusal of a target that is no folder comes
        // from `runCli`, as the row with `out` in the usage error test shows.
        walk.outputPath = "existing-folder";
        rows.push_back({"output: -o with several inputs is checked when the folder is looked at",
                        {"-o", "existing-folder", "x", "y"},
                        walk});
        CommandLine longWalk = optimizing({"site"});
        longWalk.recursive = true;
        rows.push_back({"walk: --recursive", {"--recursive", "site"}, longWalk});
        CommandLine rules = longWalk;
        // Patterns and list files go into two separate lists, each in the order given, although
        // the arguments mix them. The next row expects the same value, which makes --follow equal
        // to -L.
        rules.excludes = {"drafts/**", "*.bak"};
        rules.excludeListPaths = {"a.txt", "b.txt"};
        rules.hidden = true;
        rules.followLinks = true;
        rows.push_back({"walk: --exclude, --exclude-from twice each, --hidden, -L",
                        {"-r", "--exclude", "drafts/**", "--exclude-from=a.txt", "--hidden",
                         "--exclude=*.bak", "-L", "--exclude-from", "b.txt", "site"},
                        rules});
        rows.push_back({"walk: --follow",
                        {"-r", "--follow", "--exclude", "drafts/**", "--exclude-from=a.txt",
                         "--hidden", "--exclude=*.bak", "--exclude-from", "b.txt", "site"},
                        rules});
    }
    {
        // `inputs` stays empty: a file list alone satisfies the rule that a line needs an input.
        CommandLine listed;
        listed.fileListPath = "-";
        listed.nulSeparated = true;
        rows.push_back(
            {"list: --files-from - -0 needs no other input", {"--files-from", "-", "-0"}, listed});
        listed.fileListPath = "names.txt";
        // Standard input can be read only once. It may be an input here because the list comes
        // from a named file; with the list itself read from '-', the same input is refused in the
        // bad table.
        listed.inputs = {"-"};
        rows.push_back({"list: a named list beside standard input",
                        {"--files-from=names.txt", "--null", "-"},
                        listed});
    }
    {
        CommandLine toStandardOutput = optimizing({"a"});
        toStandardOutput.outputPath = "-";
        rows.push_back({"output: -o - with one file", {"-o", "-", "a"}, toStandardOutput});
    }
    {
        CommandLine review = optimizing({"site"});
        review.check = true;
        review.listDifferent = true;
        // -0 is accepted without --files-from because -l also writes a list of names. With neither
        // of them it is refused.
        review.nulSeparated = true;
        review.recursive = true;
        review.reportPath = "r.jsonl";
        review.lineEndings = cli::LineEndings::Keep;
        rows.push_back(
            {"review: --check, -l with -0, a report and line ends kept",
             {"--check", "-l", "-0", "-r", "--report", "r.jsonl", "--line-endings=keep", "site"},
             review});
        CommandLine diff = optimizing({"-"});
        diff.diff = true;
        diff.color = cli::ColorChoice::Never;
        diff.reportPath = "r.jsonl";
        rows.push_back({"review: --diff of standard input, --color never",
                        {"--diff", "--color", "never", "--report=r.jsonl", "-"},
                        diff});
        CommandLine reported = optimizing({"a"});
        // The report may take standard output because the result of `a` goes back to its file.
        // With '-' as the input, or with -o -, both would go there, and the bad table has those
        // lines refused.
        reported.reportPath = "-";
        reported.lineEndings = cli::LineEndings::CrLf;
        reported.color = cli::ColorChoice::Always;
        rows.push_back({"report: to standard output beside a file written in place",
                        {"--report", "-", "--line-endings", "crlf", "--color=always", "a"},
                        reported});
    }
    {
        CommandLine help;
        help.action = CommandLine::Action::ShowHelp;
        rows.push_back({"help: --help needs no input", {"--help"}, help});
        // Parsing stops at -h, so neither the unknown option nor the -o without a value is
        // reached. The reverse order, an error before --help, is an error.
        rows.push_back({"help: -h ends the parsing", {"-h", "--bogus", "-o"}, help});
        CommandLine version;
        version.action = CommandLine::Action::ShowVersion;
        rows.push_back({"version: --version", {"--version"}, version});
        // What was read before --version is kept, so `jobs` is 2, while the invalid count after it
        // is never looked at. The lambda is called on the spot to build this one expected value
        // inside the row.
        rows.push_back({"version: after good options", {"-j", "2", "--version", "-j", "0"}, [] {
                            CommandLine expected;
                            expected.action = CommandLine::Action::ShowVersion;
                            expected.jobs = 2;
                            return expected;
                        }()});
    }
    return rows;
}

TEST(CommandLineParsing, acceptsGoodLines)
{
    for (const GoodLine &row : goodLines()) {
        SCOPED_TRACE(row.intent);
        EXPECT_EQ(parseCommandLine(row.arguments), row.expected);
    }
}

// One refused line. `reason` needs to be only a part of the message, long enough to tell this
// refusal from the others.
struct BadLine
{
    const char *intent;
    std::vector<std::string> arguments;
    const char *reason; // a part of the reason given
};

// Attached values are taken as they stand: -j-1 gives the count '-1' rather than another option,
// and --jobs= gives an empty count rather than a missing one. The "early ending" rows put the
// option last, since otherwise the next argument would become its value.
const BadLine kBadLines[] = {
    {"input: none at all", {}, "no input"},
    {"input: only options", {"--set", "chkP=1", "-q"}, "no input"},
    {"input: only '--'", {"--"}, "no input"},
    {"input: '-' twice", {"-", "a", "-"}, "'-' given twice"},
    {"option: unknown long option", {"--bogus", "a"}, "unknown option '--bogus'"},
    {"option: unknown short option", {"-x", "a"}, "unknown option '-x'"},
    {"option: a near miss of --set", {"--sets=chkP=1", "a"}, "unknown option '--sets=chkP=1'"},
    {"set: unknown switch", {"--set", "chkX=1", "a"}, "unknown switch 'chkX'"},
    {"set: a case-free name must still be a switch",
     {"--set", "chkq=1", "a"},
     "unknown switch 'chkq'"},
    {"set: not a switch but a settings key", {"--set", "chkAuto=1", "a"}, "unknown switch"},
    {"set: the table is no switch", {"--set", "TBreplace=1", "a"}, "unknown switch"},
    {"set: value other than 0 or 1", {"--set", "chkP=2", "a"}, "takes 0 or 1"},
    {"set: empty value", {"--set", "chkP=", "a"}, "takes 0 or 1"},
    {"set: no '='", {"--set", "chkP", "a"}, "KEY=0 or KEY=1"},
    {"jobs: zero", {"-j", "0", "a"}, "invalid job count '0'"},
    {"jobs: negative", {"-j-1", "a"}, "invalid job count '-1'"},
    {"jobs: not a number", {"-j", "x", "a"}, "invalid job count 'x'"},
    {"jobs: trailing garbage", {"-j", "4x", "a"}, "invalid job count '4x'"},
    {"jobs: empty", {"--jobs=", "a"}, "invalid job count ''"},
    {"jobs: out of range", {"-j", "99999999999", "a"}, "invalid job count"},
    {"encoding: unknown name",
     {"--encoding", "latin1", "a"},
     "--encoding takes auto, windows-1251 or utf-8, not 'latin1'"},
    {"encoding: only the names listed", {"--encoding=UTF8", "a"}, "not 'UTF8'"},
    {"early ending: -j without its count", {"a", "-j"}, "option -j needs a value"},
    {"early ending: --encoding without its name", {"a", "--encoding"}, "needs a value"},
    {"early ending: -o without its file", {"a", "-o"}, "option -o needs a value"},
    {"early ending: --settings without its file", {"a", "--settings"}, "needs a value"},
    {"early ending: --set without its switch", {"a", "--set"}, "needs a value"},
    {"list: -0 without a list", {"-0", "a"}, "-0 needs --files-from or --list-different"},
    {"review: nowhere to write", {"--diff", "-o", "x", "a"}, "-o cannot go with"},
    {"review: two things on standard output", {"--diff", "-l", "a"}, "only one of"},
    {"report: beside the result of '-'", {"--report", "-", "-"}, "only one of"},
    {"report: beside -o -", {"--report=-", "-o", "-", "a"}, "only one of"},
    {"report: twice", {"--report", "x", "--report=y", "a"}, "--report given twice"},
    {"color: unknown", {"--color=yes", "a"}, "--color takes auto, always or never"},
    {"line endings: unknown", {"--line-endings", "lf", "a"}, "takes crlf or keep, not 'lf'"},
    {"early ending: --report without its file", {"a", "--report"}, "needs a value"},
    {"list: --files-from twice", {"--files-from", "x", "--files-from=y"}, "given twice"},
    {"list: standard input as list and input", {"--files-from", "-", "-"}, "'-' given twice"},
    {"list: standard input as input and list", {"-", "--files-from=-"}, "'-' given twice"},
    {"early ending: --files-from without its list", {"--files-from"}, "needs a value"},
    {"early ending: --include without its pattern", {"-r", "a", "--include"}, "needs a value"},
    {"early ending: --exclude without its pattern", {"-r", "a", "--exclude"}, "needs a value"},
    {"walk: an --exclude pattern that cannot be parsed",
     {"-r", "--exclude=[a", "a"},
     "invalid pattern '[a': a [ without its ]"},
    {"walk: an --include pattern that cannot be parsed",
     {"-r", "--include", "", "a"},
     "invalid pattern '': it is empty"},
    {"output: -o twice", {"-o", "x", "-o", "y", "a"}, "-o given twice"},
    {"settings: --settings twice", {"--settings", "x", "--settings=y", "a"}, "given twice"},
    {"help after an error is too late", {"--bogus", "--help"}, "unknown option"},
};

TEST(CommandLineParsing, refusesBadLinesWithTheirReason)
{
    for (const BadLine &row : kBadLines) {
        SCOPED_TRACE(row.intent);
        // The parser refuses by throwing. A line that gets through reaches ADD_FAILURE, which
        // records the failure and lets the remaining rows run; an exception of another type is not
        // caught here and fails the test.
        try {
            parseCommandLine(row.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const cli::UsageError &error) {
            EXPECT_NE(std::string(error.what()).find(row.reason), std::string::npos)
                << error.what();
        }
    }
}

TEST(CommandLineRun, usageErrorExitsWithTwoAndTouchesNoFile)
{
    testsupport::ScratchFolder folder;
    const std::string a = folder.file("a.htm");
    const std::string b = folder.file("b.htm");
    const std::string out = folder.file("out.htm");
    // Both files hold text a run would change: tags to drop, a double space, LF line ends.
    // Unchanged bytes at the end therefore show that nothing was processed.
    testsupport::putFile(a, "<P>one  two</P>\n");
    testsupport::putFile(b, "<P>three</P>\n");

    struct Row
    {
        std::vector<std::string> arguments;
        std::string reason;
    };
    // Here `reason` is the complete message, since the error output is compared exactly. The rows
    // with -o and several inputs pass or fail on what the target is: `out` does not exist as a
    // folder, '-' is standard output, and a folder ending in '/' still cannot take standard input,
    // which has no file name to use there.
    const Row rows[] = {
        {{}, "no input file"},
        {{"--bogus", a, b}, "unknown option '--bogus'"},
        {{a, "--set", "chkX=1", b}, "unknown switch 'chkX'"},
        {{"-o", out, a, b}, "-o takes a single input file, or a folder ending in '/'"},
        {{"-o", "-", a, b}, "-o takes a single input file, or a folder ending in '/'"},
        {{"-o", folder.file("new") + "/", a, "-"},
         "standard input '-' cannot go to an output folder"},
        {{"-j", "0", a, b}, "invalid job count '0'"},
        {{a, b, "-j"}, "option -j needs a value"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reason);
        // Fresh streams for each row, so that text left by one cannot hide or spoil the result of
        // the next.
        std::istringstream in;
        std::ostringstream output;
        std::ostringstream err;
        EXPECT_EQ(cli::runCli(row.arguments, in, output, err), cli::kUsageError);
        EXPECT_EQ(output.str(), "");
        EXPECT_EQ(err.str(), "quorvel-cli: " + row.reason + "\n" + cli::shortUsageText());
    }
    EXPECT_EQ(testsupport::fileBytes(a), "<P>one  two</P>\n");
    EXPECT_EQ(testsupport::fileBytes(b), "<P>three</P>\n");
    // The listing also shows that neither out.htm nor the folder `new` was created, which the
    // bytes of the two inputs alone would not reveal.
    EXPECT_EQ(testsupport::folderListing(folder.path()), (std::set<std::string>{"a.htm", "b.htm"}));
}

TEST(CommandLineRun, helpAndVersionGoToStandardOutput)
{
    struct Row
    {
        std::vector<std::string> arguments;
        std::string output;
    };
    // missing.htm does not exist, yet the run succeeds: help is printed without opening any input.
    const Row rows[] = {
        {{"--help"}, cli::helpText()},
        {{"-h", "missing.htm"}, cli::helpText()},
        {{"--version"}, "quorvel-cli 1.10\n"},
    };
    for (const Row &row : rows) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::runCli(row.arguments, in, out, err), cli::kAllSucceeded);
        EXPECT_EQ(out.str(), row.output);
        EXPECT_EQ(err.str(), "");
    }
    // A result of 0 from `find` means that the text begins with the usage line, not merely that it
    // contains it.
    EXPECT_EQ(cli::shortUsageText().find("Usage: quorvel-cli "), 0u);
    EXPECT_EQ(cli::helpText().find("Usage: quorvel-cli "), 0u);
}

} // namespace
