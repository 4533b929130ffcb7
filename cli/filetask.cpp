#include "filetask.h"

#include "changedetectingsink.h"
#include "errortext.h"
#include "filecopy.h"
#include "filesink.h"
#include "groupcommit.h"
#include "lineendings.h"
#include "linetally.h"
#include "outputfolders.h"
#include "unifieddiff.h"

#include "engine/compressionfigure.h"
#include "engine/flatrun.h"
#include "engine/outputsink.h"
#include "engine/tableencoding.h"
#include "engine/textlimit.h"
#include "engine/workpool.h"
#include "files/atomicfile.h"
#include "files/filebytes.h"
#include "files/fileerror.h"
#include "files/filefault.h"
#include "files/filelock.h"
#include "files/interruptedrewrite.h"
#include "files/pathtext.h"
#include "files/placeat.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <system_error>
#include <thread>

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

std::string createFailure(const std::string &path, int fault)
{
    return fileFailureText(files::FileError::Kind::Create, path, fault);
}

// Where a file's result goes and what it brought.
struct RunOutput
{
    engine::FlatRunResult lengths;
    bool changed = false;
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::string diff;
};

// The run's output held in memory: for standard output and for a review. Throws when
// standard output cannot be written; returns the failure's message otherwise, empty on
// success.
std::string runInMemory(const FileTask &task, std::string_view input,
                        const engine::Options &options, bool lfBreaks, std::ostream &standardOutput,
                        RunOutput &output)
{
    engine::StringSink sink;
    output.lengths = engine::flatOptimizationRun(input, options, sink);
    std::string &text = sink.text();
    if (lfBreaks)
        writeLfBreaks(text);
    output.changed = text != input;
    output.bytes = text.size();
    output.lines = task.countsLines ? lineCount(text) : 0;
    if (task.review) {
        if (task.wantsDiff && output.changed)
            output.diff = unifiedDiff(input, text, task.input, task.coloredDiff);
        return std::string();
    }
    return writeStream(standardOutput, text) ? std::string()
                                             : std::string("Cannot write standard output");
}

// The run's output streamed to the save of the task's file, which `prepared` then holds. A
// result equal to its input goes to no save in place. Throws when the file cannot be written;
// returns the failure's message for the other failures, empty on success. With
// `asLocked`, the input is as its lock found it, and a save in place takes the lock's look at it.
// `reading`, when given, is other work that reads `bytes` meanwhile.
std::string runIntoFile(const FileTask &task, const std::string &inputPath, files::FileBytes &bytes,
                        const engine::Options &options, bool lfBreaks, RunOutput &output,
                        PreparedFile &prepared, bool asLocked, engine::BackgroundWork *reading)
{
    const bool toFile = task.destination == FileTask::Destination::File;
    const std::string &path = toFile ? task.outputPath : inputPath;
    const std::string &shownPath = toFile ? task.outputPath : task.input;
    if (toFile && task.createsFolders) {
        makeFoldersFor(path, prepared);
    }
    // A file found by a walk is written where it was found. In a folder this run has just
    // made, the output is not looked for: it is not there.
    FileSink fileSink(path, shownPath,
                      !toFile && task.walkedRoot ? files::LinkAtEnd::Refuse
                                                 : files::LinkAtEnd::Follow,
                      !toFile && asLocked ? &prepared.lock : nullptr,
                      toFile && prepared.inFolderMadeByThisRun ? files::ExistingFile::NoneExpected
                                                               : files::ExistingFile::LookFirst);
    if (fileSink.failed())
        return createFailure(shownPath, fileSink.fault());
    // A file rewritten in place may be the input itself: its mapped pages would change. The
    // work that reads them meanwhile ends first.
    if (fileSink.inPlace()) {
        if (reading)
            reading->wait();
        bytes.detach();
    }
    // Most runs make a page smaller, few much smaller: room for as much as it was.
    fileSink.expectBytes(bytes.view().size());
    ChangeDetectingSink compared(bytes.view(), fileSink, task.countsLines);
    if (lfBreaks) {
        LfSink lf(compared);
        output.lengths = engine::flatOptimizationRun(bytes.view(), options, lf);
        lf.finish();
    } else {
        output.lengths = engine::flatOptimizationRun(bytes.view(), options, compared);
    }
    compared.finish(toFile);
    output.changed = compared.changed();
    output.bytes = compared.size();
    if (!output.changed && !toFile)
        return std::string(); // the save is dropped: the file stays as it is
    output.lines = compared.linesPassedOn();
    prepared.path = path;
    prepared.shownPath = shownPath;
    prepared.save.emplace(fileSink.takeSave());
    return std::string();
}

// Takes the output and drops it: the run is made only for its hazards.
class DiscardingSink final : public engine::OutputSink
{
public:
    void write(std::string_view) override {}
    void restart() override {}
};

// With FileTask::strict, whether the run finds hazards on the input; they go to `outcome`,
// which then says the file was left alone. Nothing has been written yet.
bool skippedForHazards(const FileTask &task, std::string_view input, const engine::Options &options,
                       FileOutcome &outcome)
{
    if (!task.strict || task.review)
        return false;
    DiscardingSink discarded;
    engine::FlatRunResult result = engine::flatOptimizationRun(input, options, discarded);
    if (result.hazards.empty())
        return false;
    outcome.hazards = std::move(result.hazards);
    outcome.lengthBefore = outcome.lengthAfter = result.lengthBefore;
    outcome.succeeded = true;
    outcome.status = OutcomeStatus::Skipped;
    outcome.bytesAfter = outcome.bytesBefore;
    outcome.linesAfter = outcome.linesBefore;
    return true;
}

OutcomeStatus statusOf(const FileTask &task, bool changed)
{
    if (!changed)
        return OutcomeStatus::Unchanged;
    return task.review ? OutcomeStatus::WouldChange : OutcomeStatus::Changed;
}

// The options for a run on a document read as `chosen`: `options` themselves for a
// Windows-1251 document, else their copy in `converted` with the table's texts in UTF-8.
const engine::Options &optionsFor(engine::TextEncoding chosen, const engine::Options &options,
                                  std::optional<engine::Options> &converted)
{
    if (chosen == engine::TextEncoding::Windows1251)
        return options;
    converted = engine::optionsForEncoding(options, chosen);
    return *converted;
}

// Puts back the old text that a rewrite in place cut short by a crash left beside the input
// at `path`, or beside one of its other names; a review, which writes nothing, only looks.
// Returns the failure's message when a backup is left: the file may be torn, so it is not read.
// `lock` is the input's, held or not; `putBack` tells whether old text was put back. With
// `ruledOut`, the walk's listing of the folder has shown that nothing is left beside `path`.
std::string putBackInterruptedRewrite(const FileTask &task, const std::string &path,
                                      const std::vector<std::string> &otherNames,
                                      const files::FileLock &lock, bool ruledOut, bool &putBack)
{
    std::string backup;
    int fault = 0;
    putBack = false;
    for (std::size_t i = ruledOut ? 1 : 0; fault == 0 && i <= otherNames.size(); ++i) {
        const std::string &name = i == 0 ? path : otherNames[i - 1];
        // The lock has just looked at the file its path names.
        const struct stat *itself =
            i == 0 && lock.held() && lock.namedItself() ? &lock.status() : nullptr;
        bool restored = false;
        if (!task.review)
            fault = files::restoreInterruptedRewrite(name, backup, itself, &restored);
        else if (backup = files::interruptedRewriteBackup(name, itself); !backup.empty())
            fault = EEXIST;
        putBack = putBack || restored;
    }
    if (fault == 0)
        return std::string();
    // A file found by a walk is named through its folder's descriptor: its backup is shown
    // beside the path the user knows.
    const std::string_view through = files::folderOfPath(path);
    if (path != task.input && backup.starts_with(through))
        backup = std::string(files::folderOfPath(task.input)) + backup.substr(through.size());
    return fileFailureText(files::FileError::Kind::Open, task.input, 0) +
           ": a rewrite of it was cut short, and its old text is still in " + backup +
           (task.review ? std::string() : ": " + files::faultReason(fault));
}

bool statPlace(const std::string &path, struct stat &status)
{
    const files::PlaceAt place = files::placeAt(path);
    return fstatat(place.folder, place.name, &status, 0) == 0;
}

// From this size on, an input's encoding and lines are found on the pool, in pieces.
constexpr std::size_t kSurveyedBesideTheRunFrom = 2 * engine::kUtf8CheckPieceBytes;

FileOutcome failure(std::string message)
{
    FileOutcome outcome;
    outcome.message = std::move(message);
    return outcome;
}

} // namespace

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

void makeFoldersFor(const std::string &path, PreparedFile &prepared)
{
    FoldersAbove above = makeFoldersAbove(path);
    prepared.newEntriesIn = std::move(above.newEntriesIn);
    prepared.inFolderMadeByThisRun = above.ownMadeByThisRun;
}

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
                         StandardStreams streams, bool waitForLock,
                         const std::vector<std::string> &otherNames, bool keepInput)
{
    if (task.copies)
        return prepareCopy(task);
    PreparedFile prepared;
    if (!task.refusal.empty()) {
        prepared.outcome = failure(task.refusal);
        return prepared;
    }
    const engine::Options &taskOptions = task.options ? *task.options : options;
    try {
        int fault = 0;
        // A file found by a walk is read, as it is rewritten, through its folder's descriptor.
        const std::string inputPath = inputPathOf(task, prepared, fault);
        bool putBack = false;
        if (!task.readsStandardInput() && !inputPath.empty()) {
            // A lock that cannot be had for another reason leaves the read to say what is wrong.
            if (files::lockFile(inputPath, waitForLock, prepared.lock,
                                task.inputStatus ? &*task.inputStatus : nullptr) == EWOULDBLOCK) {
                prepared.busy = true;
                return prepared;
            }
            // Looked at once the file is locked: a run that made a backup of it since the walk
            // has changed the folder.
            const bool ruledOut =
                task.folderListing && prepared.folder &&
                task.folderListing->rulesOutLeftovers(prepared.folder->descriptor());
            std::string message = putBackInterruptedRewrite(task, inputPath, otherNames,
                                                            prepared.lock, ruledOut, putBack);
            if (!message.empty()) {
                prepared.outcome = failure(std::move(message));
                return prepared;
            }
        }
        // A file rewritten with its own result is replaced only if nobody wrote it meanwhile.
        // A locked file is read, and its status taken, through the lock's descriptor: the file
        // the path names, as the lock found it, looked at again when old text was put back.
        struct stat readStatus
        {
        };
        const bool throughLock =
            prepared.lock.held() && (putBack ? fstat(prepared.lock.descriptor(), &readStatus) == 0
                                             : (readStatus = prepared.lock.status(), true));
        const bool watched = !task.review && task.destination == FileTask::Destination::InPlace &&
                             !inputPath.empty() &&
                             (throughLock || statPlace(inputPath, readStatus));
        std::optional<files::FileBytes> bytes;
        if (throughLock)
            bytes =
                files::readFileBytes(prepared.lock.descriptor(), readStatus, task.input, &fault);
        else if (!inputPath.empty())
            bytes = readInput(task, inputPath, streams.input, fault);
        if (!bytes) {
            prepared.outcome =
                failure(task.readsStandardInput()
                            ? std::string("Cannot read standard input")
                            : fileFailureText(files::FileError::Kind::Open, task.input, fault));
            return prepared;
        }
        const std::string_view input = bytes->view();
        FileOutcome &outcome = prepared.outcome;
        outcome.bytesBefore = input.size();
        // A large input's encoding is decided, and its lines counted, on the pool beside the
        // run where the run does not depend on them: where the table's texts are the same in
        // either encoding.
        engine::EncodingChoice encoding;
        std::uint64_t linesBefore = 0;
        const auto survey = [&encoding, &linesBefore, input, &task] {
            encoding = engine::chooseEncodingWithReason(input, task.encoding);
            linesBefore = task.countsLines ? lineCount(input) : 0;
        };
        std::optional<engine::BackgroundWork> surveying;
        if (!task.strict && input.size() >= kSurveyedBesideTheRunFrom &&
            !engine::encodingChangesOptions(taskOptions))
            surveying.emplace(survey);
        else
            survey();
        std::optional<engine::Options> converted;
        const engine::Options &fileOptions =
            surveying ? taskOptions : optionsFor(encoding.encoding, taskOptions, converted);
        const auto surveyed = [&] {
            if (surveying)
                surveying->wait();
            outcome.encoding = encoding;
            outcome.linesBefore = linesBefore;
        };
        if (!surveying) {
            surveyed();
            if (skippedForHazards(task, input, fileOptions, outcome))
                return prepared;
        }
        const bool lfBreaks = task.lineEndings == LineEndings::Keep && keepsLfBreaks(input);
        RunOutput output;
        std::string message =
            task.review || task.destination == FileTask::Destination::StandardOutput
                ? runInMemory(task, input, fileOptions, lfBreaks, streams.output, output)
                : runIntoFile(task, inputPath, *bytes, fileOptions, lfBreaks, output, prepared,
                              !putBack, surveying ? &*surveying : nullptr);
        surveyed();
        if (!message.empty()) {
            prepared.outcome = failure(std::move(message));
            return prepared;
        }
        if (prepared.save && watched)
            prepared.save->expectUnchanged(inputPath, readStatus);
        outcome.succeeded = true;
        outcome.status = statusOf(task, output.changed);
        outcome.bytesAfter = output.bytes;
        outcome.lengthBefore = output.lengths.lengthBefore;
        outcome.lengthAfter = output.lengths.lengthAfter;
        outcome.linesAfter = output.changed ? output.lines : outcome.linesBefore;
        outcome.compressionFigure =
            engine::compressionFigure(output.lengths.lengthBefore, output.lengths.lengthAfter);
        outcome.diff = std::move(output.diff);
        outcome.hazards = std::move(output.lengths.hazards);
        outcome.record = std::move(output.lengths.record);
        if (keepInput)
            prepared.input = std::move(bytes);
    } catch (const std::bad_alloc &) {
        prepared.save.reset();
        prepared.outcome = failure("Not enough memory for " + task.input);
    } catch (const engine::RunStoppedError &error) {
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
    if (fault == files::kChangedWhileOptimized)
        return failure(prepared.shownPath + ": changed while being optimized, left as it is");
    return failure(createFailure(prepared.shownPath, fault));
}

FileOutcome commitAlone(PreparedFile &prepared)
{
    if (!prepared.save)
        return prepared.outcome;
    std::vector<GroupedSave> one{
        {&*prepared.save, prepared.newEntriesIn, prepared.path, &prepared.lock}};
    commitTogether(one, 1);
    prepared.save.reset();
    return committedOutcome(prepared, one.front().fault);
}

FileOutcome processFile(const FileTask &task, const engine::Options &options,
                        StandardStreams streams)
{
    PreparedFile prepared = prepareFile(task, options, streams, true, {}, true);
    const auto drop = [&prepared] { prepared.input.reset(); };
    if (engine::WorkPool::shared().helperCount() == 0 && prepared.input && prepared.save) {
        // On one processor no pool thread would take it until the end: a thread of its own
        // unmaps the input while the commit waits for the disk.
        std::optional<std::thread> dropping;
        try {
            dropping.emplace(drop);
        } catch (const std::system_error &) {
        }
        FileOutcome outcome = commitAlone(prepared);
        if (dropping)
            dropping->join();
        return outcome;
    }
    // The input goes on the pool while its result is flushed and put in place: unmapping a
    // large file's pages stops every processor that ran the program's threads a moment.
    const engine::BackgroundWork dropInput(drop);
    return commitAlone(prepared);
}

std::string reportLine(const FileTask &task, const FileOutcome &outcome, bool quiet)
{
    if (!outcome.succeeded)
        return errorLine(outcome.message);
    if (outcome.status == OutcomeStatus::Skipped)
        return escapedForReport(task.input) +
               ": skipped: " + std::to_string(outcome.hazards.size()) + " hazards\n";
    if (quiet)
        return std::string();
    if (outcome.copy)
        return escapedForReport(task.input) +
               (outcome.status == OutcomeStatus::Unchanged ? ": up to date\n" : ": copied\n");
    return escapedForReport(task.input) + ": " + std::to_string(outcome.bytesBefore) + " -> " +
           std::to_string(outcome.bytesAfter) + " bytes, " +
           std::to_string(outcome.compressionFigure) + "%" +
           (outcome.status == OutcomeStatus::Unchanged ? ", unchanged" : "") + "\n";
}

} // namespace cli
