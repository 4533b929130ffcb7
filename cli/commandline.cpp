#include "commandline.h"

#include <charconv>
#include <string_view>

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION must name the program's version"
#endif

namespace cli {

namespace {

constexpr std::string_view kStandardStream = "-";

int parseJobCount(std::string_view text)
{
    int jobs = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, jobs);
    if (text.empty() || error != std::errc() || stop != end || jobs < 1)
        throw UsageError("invalid job count '" + std::string(text) + "'");
    return jobs;
}

SwitchOverride parseOverride(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("--set needs KEY=0 or KEY=1, not '" + std::string(text) + "'");
    const std::string_view key = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    const std::optional<engine::Switch> which = engine::switchFromKey(key);
    if (!which)
        throw UsageError("unknown switch '" + std::string(key) + "'");
    if (value != "0" && value != "1")
        throw UsageError("switch " + std::string(key) + " takes 0 or 1, not '" +
                         std::string(value) + "'");
    return SwitchOverride{*which, value == "1"};
}

// Walks the arguments; an option's value is either attached ("-j4", "--jobs=4") or the next
// argument ("-j 4").
class Parser
{
public:
    explicit Parser(const std::vector<std::string> &arguments) : m_arguments(arguments) {}

    CommandLine parse()
    {
        bool optionsEnded = false;
        while (m_next < m_arguments.size()) {
            const std::string_view argument = m_arguments[m_next++];
            if (optionsEnded || argument == kStandardStream || !argument.starts_with('-')) {
                addInput(argument);
                continue;
            }
            if (argument == "--") {
                optionsEnded = true;
                continue;
            }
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
        if (m_result.inputs.empty())
            throw UsageError("no input file");
        if (m_result.outputPath && m_result.inputs.size() > 1)
            throw UsageError("-o takes a single input file");
        return m_result;
    }

private:
    void parseOption(std::string_view argument)
    {
        if (argument == "-q" || argument == "--quiet") {
            m_result.quiet = true;
            return;
        }
        if (const auto path = valueOf(argument, "--settings", "")) {
            if (m_result.settingsPath)
                throw UsageError("--settings given twice");
            m_result.settingsPath = std::string(*path);
            return;
        }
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
        if (const auto count = valueOf(argument, "--jobs", "-j")) {
            m_result.jobs = parseJobCount(*count);
            return;
        }
        throw UsageError("unknown option '" + std::string(argument) + "'");
    }

    // The value of the option `longName` (as "--name VALUE" or "--name=VALUE") or `shortName`
    // (as "-x VALUE" or "-xVALUE") when `argument` is that option; nothing otherwise.
    std::optional<std::string_view> valueOf(std::string_view argument, std::string_view longName,
                                            std::string_view shortName)
    {
        if (argument == longName || (!shortName.empty() && argument == shortName))
            return takeNextArgument(argument);
        if (argument.starts_with(longName) && argument.substr(longName.size()).starts_with('='))
            return argument.substr(longName.size() + 1);
        if (!shortName.empty() && argument.starts_with(shortName))
            return argument.substr(shortName.size());
        return std::nullopt;
    }

    std::string_view takeNextArgument(std::string_view option)
    {
        if (m_next == m_arguments.size())
            throw UsageError("option " + std::string(option) + " needs a value");
        return m_arguments[m_next++];
    }

    void addInput(std::string_view input)
    {
        if (input == kStandardStream) {
            if (m_standardInputTaken)
                throw UsageError("standard input '-' given twice");
            m_standardInputTaken = true;
        }
        m_result.inputs.emplace_back(input);
    }

    const std::vector<std::string> &m_arguments;
    std::size_t m_next = 0;
    bool m_standardInputTaken = false;
    CommandLine m_result;
};

constexpr std::string_view kUsageLine =
    "Usage: quorvel-cli [--settings FILE] [--set KEY=0|1]... [-j N] [-o OUTPUT] [-q] [--] "
    "INPUT...\n";

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &arguments)
{
    return Parser(arguments).parse();
}

std::string helpText()
{
    return std::string(kUsageLine) +
           "Optimizes HTML files with the options of the desktop program.\n"
           "Each INPUT is rewritten in place; \"-\" reads standard input and writes standard\n"
           "output. One line per file on standard error gives the length before and after.\n"
           "\n"
           "  --settings FILE  read the options from FILE instead of quorvel.ini beside the\n"
           "                   program (the file is never written)\n"
           "  --set KEY=0|1    turn one switch off or on for this run (chkP=1 also turns chkPe\n"
           "                   on); KEY is one of chkP chkPe chkLIe chkNBSP chkFONT chkFACE\n"
           "                   chkQuot chkComment chkES chkBS chkStoB chkEMtoI chkBQtoUL chkJa\n"
           "                   chkScroll\n"
           "  -o OUTPUT        write the result to OUTPUT, \"-\" for standard output (a single\n"
           "                   INPUT only)\n"
           "  -j N             optimize up to N files at a time (default 1)\n"
           "  -q, --quiet      no line per file on standard error (failures are still shown)\n"
           "  -h, --help       show this text\n"
           "  --version        show the version\n"
           "\n"
           "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error.\n";
}

std::string shortUsageText()
{
    return std::string(kUsageLine) + "Try 'quorvel-cli --help' for more information.\n";
}

std::string versionText()
{
    return std::string("quorvel-cli ") + QUORVEL_VERSION + "\n";
}

} // namespace cli
