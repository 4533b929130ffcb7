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
}

} // namespace cli
