/*
 * Prepares the copy of one file without putting it in place. The input is opened once and judged
 * through its descriptor, then streamed in pieces into a pending save, which is handed back
 * uncommitted. An output that already matches ends the work early, with no save at all.
 */
#include "filecopy.h"

#include "errortext.h"

#include "files/atomicfile.h"
#include "files/descriptor.h"
#include "files/fileerror.h"
#include "files/filefault.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

// Copied a piece at a time, so that a large picture or film never sits in memory whole.
constexpr std::size_t kPieceBytes = 1 << 20;

// Contents are not compared: size and modification time, down to the nanosecond, decide. An output
// that is missing or is no regular file counts as out of date.
bool upToDate(const std::string &output, const struct stat &input)
{
    struct stat info
    {
    };
    return stat(output.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size == input.st_size && info.st_mtim.tv_sec == input.st_mtim.tv_sec &&
           info.st_mtim.tv_nsec == input.st_mtim.tv_nsec;
}

// Writes the rest of `from` into `save`; 0 or the fault of the read (the save's own fault is
// in the save).
int copyInto(int from, files::PendingSave &save)
{
    std::vector<char> piece(kPieceBytes);
    for (;;) {
        const ssize_t got = ::read(from, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        // A refused write ends in 0 just as the end of the input does, so the caller has to ask
        // save.failed() before it takes the copy as complete.
        if (got == 0 || !save.write({piece.data(), static_cast<std::size_t>(got)}))
            return 0;
    }
}

} // namespace

PreparedFile prepareCopy(const FileTask &task)
{
    PreparedFile prepared;
    FileOutcome &outcome = prepared.outcome;
    // A later step can fail after the outcome was marked as a successful copy, so the outcome
    // starts afresh and holds nothing but the message.
    const auto fail = [&](files::FileError::Kind kind, const std::string &path, int fault) {
        prepared.save.reset();
        outcome = FileOutcome();
        outcome.message = fileFailureText(kind, path, fault);
        return std::move(prepared);
    };
    int fault = 0;
    const std::string source = inputPathOf(task, prepared, fault);
    if (source.empty())
        return fail(files::FileError::Kind::Open, task.input, fault);
    // A FIFO or device put in the file's place is neither waited on nor read.
    const files::Descriptor input(
        ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status
    {
    };
    if (input.get() < 0 || fstat(input.get(), &status) != 0)
        return fail(files::FileError::Kind::Open, task.input, errno);
    // The type comes from the open descriptor, so it is that of the very file read below, whatever
    // the path names by now.
    if (!S_ISREG(status.st_mode))
        return fail(files::FileError::Kind::Open, task.input,
                    S_ISDIR(status.st_mode) ? EISDIR : files::kNotRegularFile);
    fcntl(input.get(), F_SETFL, fcntl(input.get(), F_GETFL) & ~O_NONBLOCK);

    outcome.copy = true;
    outcome.succeeded = true;
    outcome.bytesBefore = outcome.bytesAfter = static_cast<std::uint64_t>(status.st_size);
    // Decided before any folder is made or save begun, so an up-to-date output causes no write.
    if (upToDate(task.outputPath, status)) {
        outcome.status = OutcomeStatus::Unchanged;
        return prepared;
    }
    outcome.status = OutcomeStatus::Changed;
    makeFoldersFor(task.outputPath, prepared);
    files::PendingSave save(task.outputPath);
    if (save.failed())
        return fail(files::FileError::Kind::Create, task.outputPath, save.fault());
    if (const int readFault = copyInto(input.get(), save))
        return fail(files::FileError::Kind::Open, task.input, readFault);
    if (save.failed())
        return fail(files::FileError::Kind::Create, task.outputPath, save.fault());
    // The input's time is what lets upToDate() recognise this copy on the next run. The mask turns
    // mode 04755 into 0755.
    save.keepStatus(status.st_mode & 0777, status.st_mtim);
    prepared.path = task.outputPath;
    prepared.shownPath = task.outputPath;
    prepared.save.emplace(std::move(save));
    return prepared;
}

} // namespace cli
