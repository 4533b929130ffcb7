#include "clirun.h"
#include "interruptcleanup.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char *argv[])
{
    cli::removeTemporaryFilesOnInterrupt();
    std::ios::sync_with_stdio(false);
    // The result of "-" is written to standard output on a worker thread while the reports go
    // to standard error on this one: untied, no stream flushes another behind its back.
    std::cin.tie(nullptr);
    std::cerr.tie(nullptr);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const cli::Terminals terminals{isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
    const int status = cli::runCli(arguments, std::cin, std::cout, std::cerr, terminals);
    // Every file is written and closed: leave without freeing the memory of the run piece by
    // piece, which the system takes back at once.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
