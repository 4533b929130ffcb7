#include "filetask.h"

#include "engine/atomicfile.h"
#include "engine/fileerror.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/runtexts.h"
#include "engine/textblocks.h"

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

std::optional<std::string> readInput(const FileTask &task, std::istream &standardInput)
{
    if (task.readsStandardInput())
        return readWholeStream(standardInput);
    return engine::readWholeFile(task.input);
}

// A failure shows when the file is written into the missing folder.
void makeParentFolders(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
}

// Empty when the bytes reached the destination, the failure's message otherwise.
std::string writeResult(const FileTask &task, std::string_view bytes, std::ostream &standardOutput)
{
    switch (task.destination) {
    case FileTask::Destination::StandardOutput:
        return writeStream(standardOutput, bytes) ? std::string()
                                                  : std::string("Cannot write standard output");
    case FileTask::Destination::File:
        if (task.createsFolders)
            makeParentFolders(task.outputPath);
        return engine::writeFileAtomically(task.outputPath, bytes)
                   ? std::string()
                   : engine::FileError(engine::FileError::Kind::Create, task.outputPath).what();
    case FileTask::Destination::InPlace:
        break;
    }
    return engine::writeFileAtomically(task.input, bytes)
               ? std::string()
               : engine::FileError(engine::FileError::Kind::Create, task.input).what();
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

OptimizedText optimizeText(std::string_view bytes, const engine::OptionSet &options)
{
    engine::MemoryDocument document(engine::splitIntoBlocks(bytes));
    // No editor, status line or undo here: no progress, and no snapshot, so a batch leaves no
    // work files behind.
    const engine::RunResult run = engine::optimizationRun(document, options);
    OptimizedText result;
    result.lengthBefore = run.lengthBefore;
    result.lengthAfter = run.lengthAfter;
    result.bytes = document.text();
    return result;
}

FileOutcome processFile(const FileTask &task, const engine::OptionSet &options,
                        StandardStreams streams)
{
    try {
        std::optional<std::string> bytes = readInput(task, streams.input);
        if (!bytes) {
            return failure(
                task.readsStandardInput()
                    ? std::string("Cannot read standard input")
                    : engine::FileError(engine::FileError::Kind::Open, task.input).what());
        }
        OptimizedText text = optimizeText(*bytes, options);
        bytes.reset();
        std::string message = writeResult(task, text.bytes, streams.output);
        if (!message.empty())
            return failure(std::move(message));

        FileOutcome outcome;
        outcome.succeeded = true;
        outcome.lengthBefore = text.lengthBefore;
        outcome.lengthAfter = text.lengthAfter;
        outcome.compressionFigure = engine::compressionFigure(text.lengthBefore, text.lengthAfter);
        return outcome;
    } catch (const std::bad_alloc &) {
        return failure("Not enough memory for " + task.input);
    } catch (const std::exception &error) {
        return failure(error.what());
    }
}

std::string reportLine(const FileTask &task, const FileOutcome &outcome, bool quiet)
{
    if (!outcome.succeeded)
        return "quorvel-cli: " + outcome.message + "\n";
    if (quiet)
        return std::string();
    return task.input + ": " + std::to_string(outcome.lengthBefore) + " -> " +
           std::to_string(outcome.lengthAfter) + " bytes, " +
           std::to_string(outcome.compressionFigure) + "%\n";
}

} // namespace cli
