#include "interruptcleanup.h"

#include "engine/temporaryfiles.h"

#include <csignal>
#include <unistd.h>

namespace cli {

namespace {

void onInterrupt(int signal)
{
    engine::removeTemporaryFiles();
    _exit(128 + signal);
}

} // namespace

void removeTemporaryFilesOnInterrupt()
{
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
