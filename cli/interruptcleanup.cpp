#include "interruptcleanup.h"

#include "engine/interruptdeferral.h"
#include "engine/temporaryfiles.h"

#include <csignal>
#include <unistd.h>

namespace cli {

namespace {

void endProgram(int signal)
{
    engine::removeTemporaryFiles();
    _exit(128 + signal);
}

void onInterrupt(int signal)
{
    if (!engine::deferInterrupt(signal))
        endProgram(signal);
}

} // namespace

void removeTemporaryFilesOnInterrupt()
{
    engine::setInterruptAction(endProgram);
    struct sigaction action
    {
    };
    action.sa_handler = onInterrupt;
    sigfillset(&action.sa_mask); // one handler at a time
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // A write past the file size limit (ulimit -f) then fails with EFBIG like one on a full
    // disk, and the save is reported and cleaned up, rather than the program being killed with
    // its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace cli
