/*
 * Starts a command-line program with posix_spawn, feeds its standard input and gathers its exit
 * status and both output streams into a ProgramResult. One way passes all three streams through
 * files, so it can wait for the end and read them afterwards. The other feeds a pipe after a delay
 * and reads standard error from a pseudo-terminal or a pipe, draining it to its end before it
 * waits for the exit. Both share the helpers that build argv and wait, and both throw
 * std::runtime_error when the program cannot be started or waited for.
 */
#include "programrun.h"

#include "tests/support/scratchfolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace testsupport {

namespace {

// The pointers lead into the strings of `words`, so `words` must outlive the result and stay
// unchanged until the spawn. It is taken by non-const reference because argv wants char *, not
// const char *.
std::vector<char *> argumentVector(std::vector<std::string> &words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    // posix_spawn finds the end of argv by this null pointer, as no count is passed.
    argv.push_back(nullptr);
    return argv;
}

int waitForExit(pid_t child, const std::string &program)
{
    int status = 0;
    pid_t waited = 0;
    // A signal handled in this process can interrupt the wait; that is no failure, so the wait
    // starts again.
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child)
        throw std::runtime_error("cannot wait for " + program);
    // An exit with 3 gives 3; a program ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramResult runProgram(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &input, const std::string &workFolder)
{
    const std::string inputPath = workFolder + "/stdin";
    const std::string outputPath = workFolder + "/stdout";
    const std::string errorPath = workFolder + "/stderr";
    // The file must exist before the spawn, since the child opens it without O_CREAT.
    putFile(inputPath, input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv = argumentVector(words);

    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so 0 is the one good value.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    ProgramResult result;
    result.exitStatus = waitForExit(child, program);
    result.standardOutput = fileBytes(outputPath);
    result.standardError = fileBytes(errorPath);
    return result;
}

ProgramResult runProgramWithLateInput(const std::string &program,
                                      const std::vector<std::string> &arguments,
                                      const std::string &input,
                                      std::chrono::milliseconds inputDelay, ErrorStream error,
                                      const std::string &workFolder)
{
    // Our end of the program's standard error, and its end.
    int terminal = -1;
    int terminalEnd = -1;
    if (error == ErrorStream::Terminal) {
        if (openpty(&terminal, &terminalEnd, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
    } else {
        // The pipe borrows the terminal's variables, read end first, so that everything below
        // treats both kinds alike.
        int errorEnds[2];
        if (pipe(errorEnds) != 0)
            throw std::runtime_error("cannot make a pipe");
        terminal = errorEnds[0];
        terminalEnd = errorEnds[1];
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe");
    signal(SIGPIPE, SIG_IGN); // a program that ends early must not take this process with it
    const std::string outputPath = workFolder + "/stdout";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, terminalEnd, 2);
    // The actions run in the order added, so these closes come after the dup2 calls. Were the
    // child to keep the write end of its own input pipe, it would never see the end of its input.
    for (const int fd : {terminal, terminalEnd, pipeEnds[0], pipeEnds[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv = argumentVector(words);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy left open, the reading loop below would wait on after the program had ended.
    close(terminalEnd);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(terminal);
        close(pipeEnds[1]);
        throw std::runtime_error("cannot start " + program);
    }

    // The program writes little before its input comes, far less than the terminal holds.
    std::this_thread::sleep_for(inputDelay);
    const bool written =
        write(pipeEnds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    // The close is what tells the program that its input is complete.
    close(pipeEnds[1]);
    ProgramResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) // end of file, or EIO from a terminal, once the program has closed its end
            break;
        result.standardError.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    result.exitStatus = waitForExit(child, program);
    // Thrown only now, so that a failed or short write still leaves the child waited for and the
    // descriptors closed.
    if (!written)
        throw std::runtime_error("cannot write the input of " + program);
    result.standardOutput = fileBytes(outputPath);
    return result;
}

std::string cliExecutable()
{
    return QUORVEL_CLI_EXECUTABLE;
}

} // namespace testsupport
