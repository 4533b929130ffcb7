#include "batchinputs.h"

#include "folderwalk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace cli {

namespace {

namespace fs = std::filesystem;

bool isFolder(const std::string &path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

using Identity = std::pair<dev_t, ino_t>;

// `path` without its last name (and the slashes after it); empty when nothing is left.
std::string lexicalParent(std::string path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path == "." ? std::string() : std::string(".");
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The physical path (no links, no "." or "..") that `path` would name once its missing
// folders are made; empty when no part of it is there.
std::string physicalPath(const std::string &path)
{
    std::string existing = path;
    while (!existing.empty() && access(existing.c_str(), F_OK) != 0)
        existing = lexicalParent(existing);
    char real[PATH_MAX];
    if (existing.empty() || ::realpath(existing.c_str(), real) == nullptr)
        return {};
    const std::filesystem::path rest =
        std::filesystem::path(path).lexically_relative(existing).lexically_normal();
    if (rest.empty() || rest == ".")
        return real;
    return (std::filesystem::path(real) / rest).lexically_normal().string();
}

bool hasParentStep(const std::string &path)
{
    const fs::path parsed(path);
    return std::any_of(parsed.begin(), parsed.end(),
                       [](const fs::path &step) { return step == ".."; });
}

// What a file is, for telling whether two paths name the same one: its device and inode, or
// for a file that is not there yet, the physical path it would have.
using FileIdentity = std::pair<Identity, std::string>;

// Identities of many files, whether each file's folder is there and the physical path of each
// missing file's folder worked out once.
class FileIdentities
{
public:
    /// `known`, when given, is the file's status taken a moment ago.
    FileIdentity of(const std::string &path, const struct stat *known = nullptr)
    {
        struct stat info
        {
        };
        if (known != nullptr)
            return {{known->st_dev, known->st_ino}, {}};
        // No file is in a folder that is not there: the outputs of a batch into a new folder
        // are not looked for one by one.
        const auto [entry, added] = m_folders.try_emplace(lexicalParent(path));
        Folder &folder = entry->second;
        if (added)
            folder.there = stat(entry->first.c_str(), &info) == 0;
        if (folder.there && stat(path.c_str(), &info) == 0)
            return {{info.st_dev, info.st_ino}, {}};
        if (!folder.physicalKnown) {
            folder.physical = physicalPath(entry->first);
            folder.physicalKnown = true;
        }
        if (folder.physical.empty())
            return {{0, 0}, fs::path(path).lexically_normal().string()};
        const std::string physical =
            (fs::path(folder.physical) / fs::path(path).filename()).lexically_normal().string();
        // Without a ".." the physical path leads where the path itself did: to nothing.
        if (hasParentStep(path) && stat(physical.c_str(), &info) == 0)
            return {{info.st_dev, info.st_ino}, {}};
        return {{0, 0}, physical};
    }

private:
    struct Folder
    {
        bool there = false;
        bool physicalKnown = false;
        std::string physical;
    };
    std::map<std::string, Folder> m_folders;
};

// The walked folder that the output folder `output` would lie in, compared by device and
// inode from the output's nearest folder that is there up to the file system's root; nothing
// when it lies in none.
std::optional<std::string> walkedFolderHolding(const std::string &output,
                                               const std::vector<std::string> &walked)
{
    std::map<Identity, std::string> folders;
    for (const std::string &folder : walked) {
        struct stat info
        {
        };
        if (stat(folder.c_str(), &info) == 0)
            folders.try_emplace(Identity{info.st_dev, info.st_ino}, folder);
    }
    std::string existing = output;
    while (!existing.empty() && access(existing.c_str(), F_OK) != 0)
        existing = lexicalParent(existing);
    int fd = existing.empty() ? -1 : ::open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::optional<std::string> holder;
    while (fd >= 0 && !holder) {
        struct stat info
        {
        };
        if (fstat(fd, &info) != 0)
            break;
        if (const auto found = folders.find({info.st_dev, info.st_ino}); found != folders.end())
            holder = found->second;
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat above
        {
        };
        const bool atTop =
            parent < 0 || (fstat(parent, &above) == 0 && above.st_dev == info.st_dev &&
                           above.st_ino == info.st_ino);
        ::close(fd);
        fd = parent;
        if (atTop)
            break;
    }
    if (fd >= 0)
        ::close(fd);
    return holder;
}

// One file to optimize, the path its result takes below an output folder and, for a file
// found by a walk, the folder it was found in and where it is below that folder.
struct Input
{
    std::string path;
    std::string belowOutput;
    std::shared_ptr<const files::FolderHandle> walkedRoot = nullptr;
    std::string placeBelowRoot = {};
    bool copied = false;
    std::shared_ptr<const files::FolderListing> listing = nullptr;
};

WalkRules walkRules(const CommandLine &commandLine)
{
    WalkRules rules;
    for (const std::string &pattern : commandLine.includes)
        rules.includes.emplace_back(pattern);
    for (const std::string &pattern : commandLine.excludes)
        rules.excludes.emplace_back(pattern);
    rules.hidden = commandLine.hidden;
    rules.followLinks = commandLine.followLinks;
    rules.others = commandLine.copyOthers && !commandLine.reviews(); // a review writes nothing
    return rules;
}

// The folders among the inputs that -r walks.
std::vector<std::string> walkedFolders(const CommandLine &commandLine)
{
    std::vector<std::string> folders;
    if (!commandLine.recursive)
        return folders;
    for (const std::string &named : commandLine.inputs) {
        if (named != "-" && isFolder(named))
            folders.push_back(named);
    }
    return folders;
}

std::vector<Input> expandInputs(const CommandLine &commandLine,
                                const std::vector<std::string> &walked,
                                const std::vector<std::string> &listed)
{
    FolderWalker walker(walked, walkRules(commandLine));
    std::size_t nextRoot = 0;
    std::vector<Input> inputs;
    for (const std::string &named : commandLine.inputs) {
        if (nextRoot == walked.size() || named != walked[nextRoot]) {
            inputs.push_back({named, fs::path(named).filename().string()});
            continue;
        }
        for (WalkedFile &file : walker.walk(nextRoot++)) {
            const std::shared_ptr<const files::FolderHandle> &root =
                walker.rootFolder(file.placeRoot);
            inputs.push_back({std::move(file.path), std::move(file.belowRoot), root,
                              root ? std::move(file.place) : std::string(), !file.optimized,
                              root ? std::move(file.listing) : nullptr});
        }
    }
    for (const std::string &named : listed) {
        // A listed name is always a file's.
        const std::string path = named == "-" ? "./-" : named;
        inputs.push_back({path, fs::path(path).filename().string()});
    }
    return inputs;
}

// The status of the task's input (links followed), looked up from its walked folder when it
// has one; nothing for standard input and for a file that cannot be looked at.
std::optional<struct stat> statusOf(const FileTask &task)
{
    struct stat info
    {
    };
    if (task.readsStandardInput())
        return std::nullopt;
    const bool found = task.walkedRoot ? fstatat(task.walkedRoot->descriptor(),
                                                 task.placeBelowRoot.c_str(), &info, 0) == 0
                                       : stat(task.input.c_str(), &info) == 0;
    if (!found)
        return std::nullopt;
    return info;
}

// An output written over an input would be read after it was written, or not at all.
void refuseSharedOutputs(const std::vector<FileTask> &tasks)
{
    FileIdentities identities;
    std::vector<FileIdentity> inputs;
    inputs.reserve(tasks.size());
    std::map<FileIdentity, const FileTask *> readerOf;
    for (const FileTask &task : tasks) {
        inputs.push_back(
            identities.of(task.input, task.inputStatus ? &*task.inputStatus : nullptr));
        readerOf.try_emplace(inputs.back(), &task);
    }
    std::map<FileIdentity, std::size_t> writerOf;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const FileTask &task = tasks[i];
        const FileIdentity output = identities.of(task.outputPath);
        if (output == inputs[i])
            throw UsageError("output " + task.outputPath + " is its input " + task.input);
        if (const auto reader = readerOf.find(output); reader != readerOf.end())
            throw UsageError("output " + task.outputPath + " of " + task.input + " is the input " +
                             reader->second->input);
        const auto [entry, added] = writerOf.try_emplace(output, i);
        if (!added && inputs[entry->second] != inputs[i]) {
            throw UsageError(tasks[entry->second].input + " and " + task.input +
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

std::vector<std::string> excludePatterns(std::string_view bytes)
{
    std::vector<std::string> patterns;
    for (std::string &line : splitFileList(bytes, false)) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (!line.empty() && !line.starts_with('#'))
            patterns.push_back(std::move(line));
    }
    return patterns;
}

bool isOutputFolder(const std::string &outputPath)
{
    return outputPath.ends_with('/') || isFolder(outputPath);
}

std::vector<FileTask> batchTasks(const CommandLine &commandLine,
                                 const std::vector<std::string> &listed)
{
    const std::optional<std::string> &output = commandLine.outputPath;
    const bool toFolder = output && *output != "-" && isOutputFolder(*output);
    const std::vector<std::string> walked = walkedFolders(commandLine);
    if (toFolder) {
        // As cp -r does: the walk would find the results it has written.
        if (const auto holder = walkedFolderHolding(*output, walked))
            throw UsageError("output folder " + *output + " lies inside the input folder " +
                             *holder);
    }
    std::vector<Input> inputs = expandInputs(commandLine, walked, listed);
    if (output && !toFolder && inputs.size() > 1)
        throw UsageError("-o takes a single input file, or a folder ending in '/'");
    if (commandLine.copyOthers && !toFolder)
        throw UsageError("--copy-others needs an output folder (-o DIR/)");

    std::vector<FileTask> tasks;
    tasks.reserve(inputs.size());
    for (Input &input : inputs) {
        FileTask task;
        task.input = input.path;
        task.encoding = commandLine.encoding;
        task.walkedRoot.swap(input.walkedRoot);
        task.placeBelowRoot.swap(input.placeBelowRoot);
        task.folderListing.swap(input.listing);
        task.copies = input.copied;
        task.lineEndings = commandLine.lineEndings;
        task.review = commandLine.reviews();
        task.wantsDiff = commandLine.diff;
        task.strict = commandLine.strict;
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
        task.inputStatus = statusOf(task);
        tasks.push_back(std::move(task));
    }
    if (toFolder)
        refuseSharedOutputs(tasks);
    return tasks;
}

} // namespace cli
