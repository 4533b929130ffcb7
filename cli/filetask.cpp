#include "filetask.h"

#include "errortext.h"
#include "filesink.h"
#include "groupcommit.h"

#include "engine/compressionfigure.h"
#include "engine/flatrun.h"
#include "engine/outputsink.h"
#include "engine/tableencoding.h"
#include "engine/textlimit.h"
#include "files/atomicfile.h"
#include "files/filebytes.h"
#include "files/fileerror.h"

#include <filesystem>
#include <istream>
#include <new>
#include <optional>
#include <ostream>

namespace cli {

namespace {

bool writeStream(std::ostream &out, std::string_view bytes)
{
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return out.good();
}

std::optional<files::FileBytes> readInput(const FileTask &task, const std::string &path,
                                          std::istream &standardInput, int &fault)
{
    if (task.readsStandardInput()) {
        std::optional<std::string> bytes = readWholeStream(standardInput);
        if (!bytes)
            return std::nullopt;
        return files::FileBytes(std::move(*bytes));
    }
    return files::readFileBytes(path, task.input, &fault);
}

// Where the task's input is read and rewritten in place: for a file found by a walk, through
// its folder's descriptor, which `prepared` then holds; the input's path otherwise. Empty, with
// the fault, when the folder cannot be opened.
std::string inputPathOf(const FileTask &task, PreparedFile &prepared, int &fault)
{
    if (!task.walkedRoot)
        return task.input;
    const std::string_view place = task.placeBelowRoot;
    const std::size_t slash = place.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : place.substr(0, slash);
    prepared.folder = task.walkedRoot->openBelow(folder, fault);
    if (!prepared.folder)
        return {};
    return prepared.folder->pathOf(place.substr(slash + 1));
}

// Makes the folders missing above `path`. A failure shows when the file is written into the
// missing folder.
void makeParentFolders(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
}

// Every folder above the folder of `path`, as syncFolder takes them: the entries of folders
// made for the file live there. A folder made by another task of a batch counts too, so each
// file's own list covers them all.
std::vector<std::string> foldersAbove(const std::string &path)
{
    std::vector<std::string> folders;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    while (folder.has_relative_path()) {
        folder = folder.parent_path();
        std::string name = folder.string();
        if (!name.empty() && !name.ends_with('/'))
            name += '/';
        folders.push_back(std::move(name));
    }
    return folders;
}

std::string createFailure(const std::string &path, int fault)
{
    return fileFailureText(files::FileError::Kind::Create, path, fault);
}

// The run's output streamed to the task's destination: standard output, or a save of the file
// that `prepared` then holds. Throws when the file cannot be written; returns the failure's
// message for the other failures, empty on success.
std::string runInto(const FileTask &task, const std::string &inputPath, files::FileBytes &bytes,
                    const engine::Options &options, std::ostream &standardOutput,
                    engine::FlatRunResult &lengths, PreparedFile &prepared)
{
    if (task.destination == FileTask::Destination::StandardOutput) {
        engine::StringSink sink;
        lengths = engine::flatOptimizationRun(bytes.view(), options, sink);
        return writeStream(standardOutput, sink.text())
                   ? std::string()
                   : std::string("Cannot write standard output");
    }
    const bool toFile = task.destination == FileTask::Destination::File;
    const std::string &path = toFile ? task.outputPath : inputPath;
    const std::string &shownPath = toFile ? task.outputPath : task.input;
    if (toFile && task.createsFolders) {
        makeParentFolders(path);
        prepared.newEntriesIn = foldersAbove(path);
    }
    // A file found by a walk is written where it was found.
    FileSink sink(path, shownPath,
                  !toFile && task.walkedRoot ? files::LinkAtEnd::Refuse : files::LinkAtEnd::Follow);
    if (sink.failed())
        return createFailure(shownPath, sink.fault());
    // A file rewritten in place may be the input itself: its mapped pages would change.
    if (sink.inPlace())
        bytes.detach();
    lengths = engine::flatOptimizationRun(bytes.view(), options, sink);
    prepared.path = path;
    prepared.shownPath = shownPath;
    prepared.save.emplace(sink.takeSave());
    return std::string();
}

// The options for a run on `bytes` read as `encoding` asks: `options` themselves for a
// Windows-1251 document, else their copy in `converted` with the table's texts in UTF-8.
const engine::Options &optionsFor(std::string_view bytes, const engine::Options &options,
                                  engine::EncodingRequest encoding,
                                  std::optional<engine::Options> &converted)
{
    const engine::TextEncoding chosen = engine::chooseEncoding(bytes, encoding);
    if (chosen == engine::TextEncoding::Windows1251)
        return options;
    converted = engine::optionsForEncoding(options, chosen);
    return *converted;
}

FileOutcome failure(std::string message)
{
    FileOutcome outcome;
    outcome.message = std::move(message);
    return outcome;
}

} // namespace

std::optional<std::string> readWholeStream(std::istream &in)
{
    std::string bytes;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return bytes;
}

PreparedFile prepareFile(const FileTask &task, const engine::Options &options,
                         StandardStreams streams)
{
    PreparedFile prepared;
    try {
        int fault = 0;
        const std::string inputPath = inputPathOf(task, prepared, fault);
        std::optional<files::FileBytes> bytes;
        if (!inputPath.empty())
            bytes = readInput(task, inputPath, streams.input, fault);
        if (!bytes) {
            prepared.outcome =
                failure(task.readsStandardInput()
                            ? std::string("Cannot read standard input")
                            : fileFailureText(files::FileError::Kind::Open, task.input, fault));
            return prepared;
        }
        std::optional<engine::Options> converted;
        const engine::Options &fileOptions =
            optionsFor(bytes->view(), options, task.encoding, converted);
        engine::FlatRunResult lengths;
        std::string message =
            runInto(task, inputPath, *bytes, fileOptions, streams.output, lengths, prepared);
        if (!message.empty()) {
            prepared.outcome = failure(std::move(message));
            return prepared;
        }
        prepared.outcome.succeeded = true;
        prepared.outcome.lengthBefore = lengths.lengthBefore;
        prepared.outcome.lengthAfter = lengths.lengthAfter;
        prepared.outcome.compressionFigure =
            engine::compressionFigure(lengths.lengthBefore, lengths.lengthAfter);
    } catch (const std::bad_alloc &) {
        prepared.save.reset();
        prepared.outcome = failure("Not enough memory for " + task.input);
    } catch (const engine::TextTooLargeError &error) {
        prepared.save.reset();
        prepared.outcome = failure("Cannot optimize " + task.input + ": " + error.what());
    } catch (const std::exception &error) {
        prepared.save.reset();
        prepared.outcome = failure(error.what());
    }
    return prepared;
}

FileOutcome committedOutcome(const PreparedFile &prepared, int fault)
{
    if (fault == 0)
        return prepared.outcome;
    return failure(createFailure(prepared.shownPath, fault));
}

FileOutcome commitAlone(PreparedFile &prepared)
{
    if (!prepared.save)
        return prepared.outcome;
    std::vector<GroupedSave> one{{&*prepared.save, prepared.newEntriesIn, prepared.path}};
    commitTogether(one, 1);
    prepared.save.reset();
    return committedOutcome(prepared, one.front().fault);
}

FileOutcome processFile(const FileTask &task, const engine::Options &options,
                        StandardStreams streams)
{
    PreparedFile prepared = prepareFile(task, options, streams);
    return commitAlone(prepared);
}

std::string reportLine(const FileTask &task, const FileOutcome &outcome, bool quiet)
{
    if (!outcome.succeeded)
        return errorLine(outcome.message);
    if (quiet)
        return std::string();
    return escapedForReport(task.input) + ": " + std::to_string(outcome.lengthBefore) + " -> " +
           std::to_string(outcome.lengthAfter) + " bytes, " +
           std::to_string(outcome.compressionFigure) + "%\n";
}

} // namespace cli
