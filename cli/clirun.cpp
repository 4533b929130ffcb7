#include "clirun.h"

#include "batch.h"
#include "batchinputs.h"
#include "batchreport.h"
#include "commandline.h"
#include "engine/workpool.h"
#include "errortext.h"
#include "files/atomicfile.h"
#include "files/fileerror.h"
#include "files/readablefile.h"
#include "filetask.h"
#include "jsonreport.h"
#include "runoptions.h"
#include "settings/settingssource.h"
#include "sitesettings.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/stat.h>

namespace cli {

namespace {

// The bytes of the --files-from list: a file of any kind (a pipe from a shell's process
// substitution too), or standard input.
std::optional<std::string> readFileList(const std::string &path, std::istream &in, int &fault)
{
    errno = 0;
    std::ifstream file;
    if (path != "-")
        file.open(path, std::ios::binary);
    std::optional<std::string> bytes;
    if (path == "-" || file)
        bytes = readWholeStream(path == "-" ? in : file);
    if (!bytes)
        fault = errno != 0 ? errno : EIO;
    return bytes;
}

// Gives each task the options of its site's settings file, where it has one.
void chooseSiteSettings(std::vector<FileTask> &tasks,
                        const std::shared_ptr<const engine::Options> &options,
                        const std::vector<SwitchOverride> &overrides)
{
    SiteSettings site(options, overrides);
    for (FileTask &task : tasks) {
        if (task.readsStandardInput())
            continue; // no folder of its own
        const SiteSettings::Choice &choice = site.forInput(task.input);
        if (choice.path.empty())
            continue;
        task.settingsPath = choice.path;
        if (choice.options)
            task.options = choice.options;
        else
            task.refusal = "Cannot optimize " + task.input + ": " + choice.failure;
    }
}

// The lines on standard error for a file of a review: with --check, "would change: PATH"
// and then "PATH:LINE:COLUMN: hazard NAME (RULE)" for each hazard; the failure's message for
// a failure; nothing otherwise.
std::string reviewLine(const FileTask &task, const FileOutcome &outcome, bool check)
{
    if (!outcome.succeeded)
        return errorLine(outcome.message);
    if (!check)
        return std::string();
    const std::string path = escapedForReport(task.input);
    std::string lines;
    if (outcome.status == OutcomeStatus::WouldChange)
        lines = "would change: " + path + "\n";
    for (const engine::Hazard &hazard : outcome.hazards) {
        const engine::HazardInfo &info = engine::hazardInfo(hazard.kind);
        lines += path + ":" + std::to_string(hazard.line) + ":" + std::to_string(hazard.column) +
                 ": hazard " + std::string(info.name) + " (" + std::string(info.rule) + ")\n";
    }
    return lines;
}

// The same file as one of the tasks reads or writes.
bool isTaskFile(const std::string &path, const std::vector<FileTask> &tasks)
{
    struct stat named
    {
    };
    if (stat(path.c_str(), &named) != 0)
        return false;
    return std::any_of(tasks.begin(), tasks.end(), [&](const FileTask &task) {
        struct stat other
        {
        };
        for (const std::string *file : {&task.input, &task.outputPath}) {
            if (!file->empty() && *file != "-" && stat(file->c_str(), &other) == 0 &&
                other.st_dev == named.st_dev && other.st_ino == named.st_ino)
                return true;
        }
        return false;
    });
}

int optimize(const CommandLine &commandLine, std::istream &in, std::ostream &out, std::ostream &err,
             const Terminals &terminals)
{
    // A review that cannot look at every file has no answer to give.
    const int failed = commandLine.reviews() ? kUsageError : kSomeFailed;
    // The program's own locations are looked up only when no file is named.
    const std::string settingsPath =
        commandLine.settingsPath ? *commandLine.settingsPath : defaultSettingsPath();
    // Without its settings file beside the program the desktop program starts with the
    // defaults, and so does this; a file named on the command line must be there, or the run
    // would silently use other options than those asked for.
    // The file is read once, and every option comes from that one read.
    int fault = 0;
    std::optional<std::string> settingsText = files::readWholeFile(settingsPath, &fault);
    const bool settingsRead = settingsText.has_value();
    if (commandLine.settingsPath && !settingsText) {
        err << errorLine(fileFailureText(files::FileError::Kind::Open, settingsPath, fault));
        return failed;
    }
    const auto options = std::make_shared<const engine::Options>(
        loadRunOptions(settings::SettingsSnapshot(std::move(settingsText)), commandLine.overrides));

    std::vector<std::string> listed;
    if (commandLine.fileListPath) {
        const std::optional<std::string> list = readFileList(*commandLine.fileListPath, in, fault);
        if (!list) {
            err << errorLine(
                fileFailureText(files::FileError::Kind::Open, *commandLine.fileListPath, fault));
            return failed;
        }
        listed = splitFileList(*list, commandLine.nulSeparated);
    }
    // The --exclude-from patterns join those given themselves.
    CommandLine walking = commandLine;
    for (const std::string &path : commandLine.excludeListPaths) {
        const std::optional<std::string> list = files::readWholeFile(path, &fault);
        if (!list) {
            err << errorLine(fileFailureText(files::FileError::Kind::Open, path, fault));
            return kSomeFailed;
        }
        for (std::string &pattern : excludePatterns(*list))
            walking.excludes.push_back(std::move(pattern));
    }
    std::vector<FileTask> tasks;
    try {
        tasks = batchTasks(walking, listed);
    } catch (const UsageError &error) {
        err << errorLine(error.what()) << shortUsageText();
        return kUsageError;
    }
    const bool colored = commandLine.color == ColorChoice::Always ||
                         (commandLine.color == ColorChoice::Auto && terminals.output);
    for (FileTask &task : tasks) {
        task.coloredDiff = colored;
        task.countsLines = commandLine.reportPath.has_value();
    }

    if (!commandLine.settingsPath && commandLine.configSearch)
        chooseSiteSettings(tasks, options, commandLine.overrides);

    // The report's file is made before any file is read, and is never one of them.
    std::ofstream reportFile;
    std::optional<JsonReport> report;
    if (commandLine.reportPath) {
        const std::string &path = *commandLine.reportPath;
        if (path != "-" && isTaskFile(path, tasks)) {
            err << errorLine("the report " + path + " would overwrite a file of the run")
                << shortUsageText();
            return kUsageError;
        }
        if (path != "-") {
            errno = 0;
            reportFile.open(path, std::ios::binary | std::ios::trunc);
            if (!reportFile) {
                err << errorLine(fileFailureText(files::FileError::Kind::Create, path,
                                                 errno != 0 ? errno : EIO));
                return kUsageError;
            }
        }
        report.emplace(path == "-" ? out : reportFile);
    }

    BatchReporter reporter(err, tasks.size(), terminals.error && !commandLine.quiet,
                           commandLine.reviews() ? BatchReporter::Summary::Review
                                                 : BatchReporter::Summary::Batch);
    const int jobs =
        commandLine.jobs > 0 ? commandLine.jobs : static_cast<int>(engine::usableProcessors());
    const char listEnd = commandLine.nulSeparated ? '\0' : '\n';
    const bool allSucceeded = runBatch(
        tasks, *options, jobs, StandardStreams{in, out},
        [&](std::size_t index, const FileOutcome &outcome) {
            const FileTask &task = tasks[index];
            reporter.report(outcome, commandLine.reviews()
                                         ? reviewLine(task, outcome, commandLine.check)
                                         : reportLine(task, outcome, commandLine.quiet));
            if (commandLine.listDifferent && outcome.status == OutcomeStatus::WouldChange)
                out << task.input << listEnd << std::flush;
            if (!outcome.diff.empty())
                out.write(outcome.diff.data(), static_cast<std::streamsize>(outcome.diff.size()))
                    .flush();
            if (report)
                report->file(task.input, outcome,
                             !task.settingsPath.empty() ? &task.settingsPath
                             : settingsRead             ? &settingsPath
                                                        : nullptr);
        });
    reporter.finish();
    int status = allSucceeded ? kAllSucceeded : failed;
    if (report) {
        report->summary(reporter.totals());
        if (!report->good()) {
            err << errorLine("Cannot write the report " + *commandLine.reportPath);
            status = failed;
        }
    }
    if (commandLine.reviews() && status == kAllSucceeded && reporter.totals().wouldChange > 0)
        return kSomeFailed;
    if (status == kAllSucceeded && reporter.totals().skipped > 0)
        return kSomeFailed;
    return status;
}

} // namespace

int runCli(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out,
           std::ostream &err, Terminals terminals)
{
    CommandLine commandLine;
    try {
        commandLine = parseCommandLine(arguments);
    } catch (const UsageError &error) {
        err << errorLine(error.what()) << shortUsageText();
        return kUsageError;
    }

    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        out << helpText() << std::flush;
        return kAllSucceeded;
    case CommandLine::Action::ShowVersion:
        out << versionText() << std::flush;
        return kAllSucceeded;
    case CommandLine::Action::Optimize:
        break;
    }
    try {
        return optimize(commandLine, in, out, err, terminals);
    } catch (const std::exception &error) {
        err << errorLine(error.what());
        return kSomeFailed;
    }
}

} // namespace cli
