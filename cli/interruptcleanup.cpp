#include "interruptcleanup.h"

#include "clirun.h"
#include "errortext.h"
#include "files/filebytes.h"
#include "files/interruptdeferral.h"
#include "files/temporaryfiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace cli {

namespace {

// The path of the input whose mapped bytes raised SIGBUS, copied when the fault comes: the
// program may end only after the input's bytes and their record are gone, once the rewrites
// in place have put their files back.
std::atomic<bool> g_cutShortClaimed{false};
std::atomic<bool> g_cutShortKnown{false};
char g_cutShortInput[PATH_MAX];

// Keeps the first input cut short. Async-signal-safe.
void noteCutShort(const char *path) noexcept
{
    if (g_cutShortClaimed.exchange(true))
        return;
    std::size_t length = 0;
    while (path[length] != '\0' && length + 1 < sizeof g_cutShortInput) {
        g_cutShortInput[length] = path[length];
        ++length;
    }
    g_cutShortInput[length] = '\0';
    g_cutShortKnown.store(true);
}

void writeAll(const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// errorLine(cutShortText(path)), put together without taking memory.
void reportCutShort(const char *path)
{
    char line[512];
    std::size_t used = 0;
    const auto put = [&](const char *text, std::size_t size, bool escape) {
        for (std::size_t i = 0; i < size; ++i) {
            if (used + kMostEscapedBytes > sizeof line) {
                writeAll(line, used);
                used = 0;
            }
            if (escape)
                used += escapeForReport(text[i], line + used);
            else
                line[used++] = text[i];
        }
    };
    put(kErrorLinePrefix, std::strlen(kErrorLinePrefix), false);
    put(kCutShortOpening, std::strlen(kCutShortOpening), true);
    put(path, std::strlen(path), true);
    put(kCutShortClosing, std::strlen(kCutShortClosing), true);
    put("\n", 1, false);
    writeAll(line, used);
}

void endProgram(int signal)
{
    // Threads that fault together all come here: the first one ends the program.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;)
            pause();
    }
    files::removeTemporaryFiles();
    if (signal == SIGBUS) {
        reportCutShort(g_cutShortKnown.load() ? g_cutShortInput : "");
        _exit(kSomeFailed);
    }
    _exit(128 + signal);
}

// A mapped input that another process cut short: the bytes past its new end are gone. The
// faulting read cannot go on, so the program ends as after an interrupt, with an error.
void onBusError(int signal, siginfo_t *info, void *)
{
    // si_addr is the fault's address only for a fault (a code above 0), not for a signal sent.
    const char *input = info->si_code > 0 ? files::mappedFileAt(info->si_addr) : nullptr;
    if (input == nullptr) {
        // Not an input's bytes: left to the system, as if never handled. A fault comes again
        // as the read is tried again; a signal sent is raised again, to be taken once this
        // handler returns.
        ::signal(SIGBUS, SIG_DFL);
        if (info->si_code <= 0)
            raise(signal);
        return;
    }
    // The first input cut short is the one reported.
    noteCutShort(input);
    if (files::deferInterrupt(signal)) {
        // Rewrites in place put their files' old content back first, and this thread may be
        // the one to end one of them: the lost bytes read as zeros meanwhile, so that it goes
        // on to its next write, which the waiting interrupt stops.
        if (files::zeroFillMappedFrom(info->si_addr))
            return;
        for (;;)
            pause();
    }
    endProgram(signal);
}

void onInterrupt(int signal)
{
    if (!files::deferInterrupt(signal))
        endProgram(signal);
}

} // namespace

void removeTemporaryFilesOnInterrupt()
{
    files::setInterruptAction(endProgram);
    struct sigaction action
    {
    };
    action.sa_handler = onInterrupt;
    sigfillset(&action.sa_mask); // one handler at a time
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    struct sigaction busError
    {
    };
    busError.sa_sigaction = onBusError;
    busError.sa_flags = SA_SIGINFO;
    sigfillset(&busError.sa_mask);
    sigaction(SIGBUS, &busError, nullptr);
    // A write past the file size limit (ulimit -f) then fails with EFBIG like one on a full
    // disk, and the save is reported and cleaned up, rather than the program being killed with
    // its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace cli
