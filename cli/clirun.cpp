#include "clirun.h"

#include "batch.h"
#include "commandline.h"
#include "engine/atomicfile.h"
#include "engine/fileerror.h"
#include "filetask.h"
#include "runoptions.h"
#include "settings/settingsstore.h"

#include <ostream>

namespace cli {

namespace {

std::vector<FileTask> tasksFor(const CommandLine &commandLine)
{
    std::vector<FileTask> tasks;
    for (const std::string &input : commandLine.inputs) {
        FileTask task;
        task.input = input;
        if (commandLine.outputPath && *commandLine.outputPath != "-") {
            task.destination = FileTask::Destination::File;
            task.outputPath = *commandLine.outputPath;
        } else if (commandLine.outputPath || task.readsStandardInput()) {
            task.destination = FileTask::Destination::StandardOutput;
        }
        tasks.push_back(std::move(task));
    }
    return tasks;
}

int optimize(const CommandLine &commandLine, std::istream &in, std::ostream &out, std::ostream &err)
{
    const std::string settingsPath = commandLine.settingsPath.value_or(defaultSettingsPath());
    // Without its settings file beside the program the desktop program starts with the
    // defaults, and so does this; a file named on the command line must be there, or the run
    // would silently use other options than those asked for.
    if (commandLine.settingsPath && !engine::readWholeFile(settingsPath)) {
        err << "quorvel-cli: "
            << engine::FileError(engine::FileError::Kind::Open, settingsPath).what() << '\n';
        return kSomeFailed;
    }
    const settings::SettingsStore store(settingsPath);
    const engine::PlainOptionSet options = loadRunOptions(store, commandLine.overrides);

    const std::vector<FileTask> tasks = tasksFor(commandLine);
    const bool allSucceeded =
        runBatch(tasks, options, commandLine.jobs, StandardStreams{in, out},
                 [&](std::size_t index, const FileOutcome &outcome) {
                     err << reportLine(tasks[index], outcome, commandLine.quiet) << std::flush;
                 });
    return allSucceeded ? kAllSucceeded : kSomeFailed;
}

} // namespace

int runCli(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out,
           std::ostream &err)
{
    CommandLine commandLine;
    try {
        commandLine = parseCommandLine(arguments);
    } catch (const UsageError &error) {
        err << "quorvel-cli: " << error.what() << '\n' << shortUsageText();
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
        return optimize(commandLine, in, out, err);
    } catch (const std::exception &error) {
        err << "quorvel-cli: " << error.what() << '\n';
        return kSomeFailed;
    }
}

} // namespace cli
