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
#include "runoptions.h"
#include "settings/settingssource.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <ostream>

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

int optimize(const CommandLine &commandLine, std::istream &in, std::ostream &out, std::ostream &err,
             bool errorIsTerminal)
{
    // The program's own locations are looked up only when no file is named.
    const std::string settingsPath =
        commandLine.settingsPath ? *commandLine.settingsPath : defaultSettingsPath();
    // Without its settings file beside the program the desktop program starts with the
    // defaults, and so does this; a file named on the command line must be there, or the run
    // would silently use other options than those asked for.
    // The file is read once, and every option comes from that one read.
    int fault = 0;
    std::optional<std::string> settingsText = files::readWholeFile(settingsPath, &fault);
    if (commandLine.settingsPath && !settingsText) {
        err << errorLine(fileFailureText(files::FileError::Kind::Open, settingsPath, fault));
        return kSomeFailed;
    }
    const engine::Options options =
        loadRunOptions(settings::SettingsSnapshot(std::move(settingsText)), commandLine.overrides);

    std::vector<std::string> listed;
    if (commandLine.fileListPath) {
        const std::optional<std::string> list = readFileList(*commandLine.fileListPath, in, fault);
        if (!list) {
            err << errorLine(
                fileFailureText(files::FileError::Kind::Open, *commandLine.fileListPath, fault));
            return kSomeFailed;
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

    BatchReporter reporter(err, tasks.size(), errorIsTerminal && !commandLine.quiet);
    const int jobs =
        commandLine.jobs > 0 ? commandLine.jobs : static_cast<int>(engine::usableProcessors());
    const bool allSucceeded =
        runBatch(tasks, options, jobs, StandardStreams{in, out},
                 [&](std::size_t index, const FileOutcome &outcome) {
                     reporter.report(outcome, reportLine(tasks[index], outcome, commandLine.quiet));
                 });
    reporter.finish();
    return allSucceeded ? kAllSucceeded : kSomeFailed;
}

} // namespace

int runCli(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out,
           std::ostream &err, bool errorIsTerminal)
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
        return optimize(commandLine, in, out, err, errorIsTerminal);
    } catch (const std::exception &error) {
        err << errorLine(error.what());
        return kSomeFailed;
    }
}

} // namespace cli
