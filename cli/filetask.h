#pragma once

#include "lineendings.h"

#include "engine/hazard.h"
#include "engine/runrecord.h"
#include "engine/textencoding.h"
#include "files/atomicfile.h"
#include "files/filebytes.h"
#include "files/filelock.h"
#include "files/folderhandle.h"
#include "files/folderlisting.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace engine {
struct Options;
}

namespace cli {

/// One file of a batch: where its text comes from and where the result goes.
struct FileTask
{
    enum class Destination { InPlace, File, StandardOutput };

    /// The input file's path, or "-" for standard input.
    std::string input;
    Destination destination = Destination::InPlace;
    /// The output file's path, for Destination::File.
    std::string outputPath;
    /// For Destination::File: the output's missing folders are made first.
    bool createsFolders = false;
    /// How the input's bytes are read, which decides the encoding of the table's texts.
    engine::EncodingRequest encoding = engine::EncodingRequest::Auto;
    /// For a file found by a walk: the walked folder, held open since the walk, and the path
    /// below it where the file's bytes are. The file is read, and rewritten in place, through
    /// its folder's descriptor (files::FolderHandle), each folder on the way opened without
    /// following a link, and is never written through a link. Null for a file named itself,
    /// which is reached by its path as given.
    std::shared_ptr<const files::FolderHandle> walkedRoot = nullptr;
    std::string placeBelowRoot = {};
    /// For a file found by a walk in its folder itself: the walk's listing of that folder,
    /// which may spare looking beside the file for what a cut-short save left.
    std::shared_ptr<const files::FolderListing> folderListing = nullptr;
    /// The input's status as the batch was planned, when it could be taken: the file is not
    /// asked again before it is opened. A file replaced since is found when it is locked.
    std::optional<struct stat> inputStatus = std::nullopt;
    /// How the result's line breaks are written.
    LineEndings lineEndings = LineEndings::CrLf;
    /// Nothing is written: the outcome says whether the run would change the input. The
    /// destination is ignored.
    bool review = false;
    /// With `review`: the outcome holds the unified diff from the input to the result, in
    /// terminal colours when `coloredDiff`.
    bool wantsDiff = false;
    bool coloredDiff = false;
    /// The options of this file when they are not the batch's: those of its site's settings
    /// file (SiteSettings), which `settingsPath` names; null for the batch's own.
    std::shared_ptr<const engine::Options> options = nullptr;
    std::string settingsPath = {};
    /// Why the file cannot be optimized at all (its settings file cannot be used); empty when
    /// it can.
    std::string refusal = {};
    /// The file is copied to the output file as it is, not optimized (--copy-others).
    bool copies = false;
    /// A file on which the run finds any hazard is left as it is, and nothing is written for
    /// it (not with `review`, which writes nothing anyway).
    bool strict = false;
    /// The outcome counts the lines before and after; without it both stay 0, as nothing
    /// shows them (only the report does).
    bool countsLines = true;

    bool readsStandardInput() const { return input == "-"; }
};

/// The standard streams a batch may use: the text of "-" and the result written to "-".
struct StandardStreams
{
    std::istream &input;
    std::ostream &output;
};

/// What became of a file: written with new bytes, left alone as the run would not change
/// it, found to change (a review, which writes nothing), left alone for its hazards
/// (FileTask::strict), or failed.
enum class OutcomeStatus { Changed, Unchanged, WouldChange, Skipped, Failed };

/// What became of one file.
struct FileOutcome
{
    bool succeeded = false;
    OutcomeStatus status = OutcomeStatus::Failed;
    /// The input's bytes, and the bytes written (or that would be written).
    std::uint64_t bytesBefore = 0;
    std::uint64_t bytesAfter = 0;
    /// Length of the text before and after the run, every line counted with CR LF.
    std::uint64_t lengthBefore = 0;
    std::uint64_t lengthAfter = 0;
    /// The document's lines before and after the run.
    std::uint64_t linesBefore = 0;
    std::uint64_t linesAfter = 0;
    /// The run's compression figure in per cent, of the lengths.
    std::int64_t compressionFigure = 0;
    /// How the input was read, and why.
    engine::EncodingChoice encoding{engine::TextEncoding::Windows1251,
                                    engine::EncodingReason::AsciiOnly};
    /// Where the run changes what the page shows, by line.
    std::vector<engine::Hazard> hazards;
    /// What each rule of the run did, in the lengths' measure.
    engine::RunRecord record;
    /// For a review that asked for it: the unified diff of the change, empty when none.
    std::string diff;
    /// The failure's message ("Cannot open file <path>", ...); empty on success.
    std::string message;
    /// The outcome of a copy (FileTask::copies): Changed once copied, Unchanged for an output
    /// already up to date, the bytes those of the file. A batch's totals leave it out.
    bool copy = false;
};

/// Everything left in `in`, or nothing when reading it fails.
std::optional<std::string> readWholeStream(std::istream &in);

/// Reads the task's input, runs the optimization and writes the result to the task's
/// destination, a file replaced atomically; a result equal to its input, byte for byte, is not
/// written in place, so the file keeps its modification time, inode and links. A review writes
/// nothing. A failure at any step leaves every file as it was and is reported in the outcome,
/// never thrown. The standard streams are used only by a task that names "-". The input
/// file's lock (files::lockFile) is held from before it is read until its result is in place,
/// waited for when another run holds it; a backup that a rewrite in place cut short by a crash
/// left beside it is put back first.
FileOutcome processFile(const FileTask &task, const engine::Options &options,
                        StandardStreams streams);

/// A task run up to the moment its result takes the file's place.
struct PreparedFile
{
    /// True when another run held the input's lock and the task was not started; it is to be
    /// prepared again later.
    bool busy = false;
    /// The outcome; for a result written to a file, it stands once `save` is committed.
    FileOutcome outcome;
    /// The input's lock, held until `save` is committed or dropped.
    files::FileLock lock;
    /// The result written in full beside its file, neither flushed nor in place yet; nothing
    /// when the task failed or wrote to standard output.
    std::optional<files::PendingSave> save;
    /// The file `save` replaces, and its path as the reports show it.
    std::string path;
    std::string shownPath;
    /// The folder that `path` names the file through, held until the save is committed.
    std::shared_ptr<const files::FolderHandle> folder;
    /// Folders above it to flush besides its own, for the folders made for it (with
    /// FileTask::createsFolders): those that hold a folder this run made (makeFoldersAbove).
    std::vector<std::string> newEntriesIn;
    /// Whether the output file's folder was made by this run (FoldersAbove::ownMadeByThisRun):
    /// its save then expects no file there (files::ExistingFile::NoneExpected).
    bool inFolderMadeByThisRun = false;
    /// With prepareFile's `keepInput`, the input's bytes, for the caller to drop while it
    /// commits the save.
    std::optional<files::FileBytes> input;
};

/// processFile up to its last step: the result is written beside its file, but is neither
/// flushed nor put in place, so that a batch can commit many files together (commitTogether).
/// Unless `waitForLock`, a task whose input another run has locked is not started (busy): a
/// batch holding many locks never waits for one, so two batches never wait for each other.
/// `otherNames` are further names of the input (hard links given too): a backup left beside
/// any of them is put back as well. With `keepInput`, the input's bytes stay in `input`.
PreparedFile prepareFile(const FileTask &task, const engine::Options &options,
                         StandardStreams streams, bool waitForLock = true,
                         const std::vector<std::string> &otherNames = {}, bool keepInput = false);

/// Where the task's input is read and rewritten in place: for a file found by a walk, through
/// its folder's descriptor (FileTask::walkedRoot), which `prepared` then holds until its save
/// is committed; the input's path as given otherwise. Empty, with the fault, when the folder
/// cannot be opened.
std::string inputPathOf(const FileTask &task, PreparedFile &prepared, int &fault);

/// Makes the folders missing above the output file `path`, and lists in `prepared` the folders
/// above it to flush with its save and whether its own folder is new. A failure shows when the
/// file is written.
void makeFoldersFor(const std::string &path, PreparedFile &prepared);

/// The outcome of a prepared file once its save was committed with `fault` (0: in place and on
/// disk).
FileOutcome committedOutcome(const PreparedFile &prepared, int fault);

/// Commits a prepared file on its own and returns its outcome.
FileOutcome commitAlone(PreparedFile &prepared);

/// The line reported on standard error for a task, with its line break: the path, the bytes
/// before and after and the figure on success ("a.htm: 31 -> 17 bytes, 50%", ending ",
/// unchanged" for a file left alone), "a.htm: skipped: 2 hazards" for a file left alone for
/// its hazards (even when `quiet`), "quorvel-cli: " and the message on failure. Empty for a
/// success when `quiet`.
std::string reportLine(const FileTask &task, const FileOutcome &outcome, bool quiet);

} // namespace cli
