#include "batchinputs.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <map>
#include <sys/stat.h>
#include <utility>

namespace cli {

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDefaultPatterns = {"*.htm", "*.html"};

bool matchesAny(const std::string &name, const std::vector<std::string> &patterns)
{
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string &pattern) {
        return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
    });
}

void walkFolder(const fs::path &folder, const std::vector<std::string> &patterns,
                std::vector<std::string> &found)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        found.push_back(folder.string());
        return;
    }
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (const fs::directory_entry &entry : entries) {
        std::error_code ignored;
        if (entry.is_symlink(ignored)) {
            if (entry.is_regular_file(ignored))
                files.push_back(entry.path());
        } else if (entry.is_directory(ignored)) {
            folders.push_back(entry.path());
        } else if (entry.is_regular_file(ignored)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path &file : files) {
        if (matchesAny(file.filename().string(), patterns))
            found.push_back(file.string());
    }
    for (const fs::path &subfolder : folders)
        walkFolder(subfolder, patterns, found);
}

bool isFolder(const std::string &path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What a file is, for telling whether two paths name the same one; the path itself for a file
// that is not there yet.
using FileIdentity = std::pair<std::pair<dev_t, ino_t>, std::string>;

FileIdentity identityOf(const std::string &path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) == 0)
        return {{info.st_dev, info.st_ino}, {}};
    return {{0, 0}, fs::path(path).lexically_normal().string()};
}

// One file to optimize and the path its result takes below an output folder.
struct Input
{
    std::string path;
    std::string belowOutput;
};

std::vector<Input> expandInputs(const CommandLine &commandLine,
                                const std::vector<std::string> &listed)
{
    const std::vector<std::string> &patterns =
        commandLine.includes.empty() ? kDefaultPatterns : commandLine.includes;
    std::vector<Input> inputs;
    const auto add = [&](const std::string &named) {
        if (!commandLine.recursive || named == "-" || !isFolder(named)) {
            inputs.push_back({named, fs::path(named).filename().string()});
            return;
        }
        const fs::path root(named);
        for (std::string &file : filesInFolder(named, patterns)) {
            std::string below = fs::path(file).lexically_relative(root).string();
            inputs.push_back({std::move(file), std::move(below)});
        }
    };
    for (const std::string &named : commandLine.inputs)
        add(named);
    for (const std::string &named : listed)
        add(named == "-" ? "./-" : named); // a listed name is always a file's
    return inputs;
}

void refuseSharedOutputs(const std::vector<FileTask> &tasks)
{
    std::map<FileIdentity, const FileTask *> writerOf;
    for (const FileTask &task : tasks) {
        const FileIdentity output = identityOf(task.outputPath);
        const FileIdentity input = identityOf(task.input);
        if (output == input)
            throw UsageError("output " + task.outputPath + " is its input " + task.input);
        const auto [entry, added] = writerOf.try_emplace(output, &task);
        if (!added && identityOf(entry->second->input) != input) {
            throw UsageError(entry->second->input + " and " + task.input +
                             " would both be written to " + task.outputPath);
        }
    }
}

} // namespace

std::vector<std::string> splitFileList(std::string_view bytes, bool nulSeparated)
{
    const char end = nulSeparated ? '\0' : '\n';
    std::vector<std::string> names;
    while (!bytes.empty()) {
        const std::size_t stop = std::min(bytes.find(end), bytes.size());
        if (stop > 0)
            names.emplace_back(bytes.substr(0, stop));
        bytes.remove_prefix(std::min(stop + 1, bytes.size()));
    }
    return names;
}

std::vector<std::string> filesInFolder(const std::string &folder,
                                       const std::vector<std::string> &patterns)
{
    std::vector<std::string> found;
    walkFolder(fs::path(folder), patterns, found);
    return found;
}

bool isOutputFolder(const std::string &outputPath)
{
    return outputPath.ends_with('/') || isFolder(outputPath);
}

std::vector<FileTask> batchTasks(const CommandLine &commandLine,
                                 const std::vector<std::string> &listed)
{
    const std::vector<Input> inputs = expandInputs(commandLine, listed);
    const std::optional<std::string> &output = commandLine.outputPath;
    const bool toFolder = output && *output != "-" && isOutputFolder(*output);
    if (output && !toFolder && inputs.size() > 1)
        throw UsageError("-o takes a single input file, or a folder ending in '/'");

    std::vector<FileTask> tasks;
    tasks.reserve(inputs.size());
    for (const Input &input : inputs) {
        FileTask task;
        task.input = input.path;
        task.encoding = commandLine.encoding;
        if (toFolder) {
            if (task.readsStandardInput())
                throw UsageError("standard input '-' cannot go to an output folder");
            task.destination = FileTask::Destination::File;
            task.outputPath = (fs::path(*output) / input.belowOutput).string();
            task.createsFolders = true;
        } else if (output && *output != "-") {
            task.destination = FileTask::Destination::File;
            task.outputPath = *output;
        } else if (output || task.readsStandardInput()) {
            task.destination = FileTask::Destination::StandardOutput;
        }
        tasks.push_back(std::move(task));
    }
    if (toFolder)
        refuseSharedOutputs(tasks);
    return tasks;
}

} // namespace cli
