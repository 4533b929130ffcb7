/*
 * Starts other programs for the tests and collects what they leave: exit status, output, error
 * text, time and memory. Each runner lists the child's stream redirections as file actions and
 * then spawns it; those that wait end in waitForExit, which reaps the child. Output that passes
 * through files is read after the child has ended, so nothing has to drain it meanwhile.
 * runProgramWithLateInput alone holds live pipes or a terminal, and there the order of closing,
 * reading and waiting matters.
 */
#include "programrun.h"

#include "scratchfolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it on gives a child this process's
// environment.
extern char **environ;

namespace testsupport {

namespace {

// The pointers lead into the strings of words, which must stay alive and unchanged until the spawn
// call returns. The closing null pointer ends the list.
std::vector<char *> argumentVector(std::vector<std::string> &words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts `program` with `arguments` and the file actions, which it then destroys; 0 or the
// error number.
int spawn(pid_t &child, const std::string &program, const std::vector<std::string> &arguments,
          posix_spawn_file_actions_t &actions)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv = argumentVector(words);
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// A wait interrupted by a signal handler is taken up again. A child ended by a signal gives -1,
// which no normal exit status (0 to 255) can equal. With usage given, wait4 fills in the resource
// use of this child rather than of all children so far.
int waitForExit(pid_t child, const std::string &program, rusage *usage = nullptr)
{
    int status = 0;
    pid_t waited = 0;
    do
        waited = wait4(child, &status, 0, usage);
    while (waited < 0 && errno == EINTR);
    if (waited != child)
        throw std::runtime_error("cannot wait for " + program);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramResult runProgram(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &input, const std::string &workFolder)
{
    const std::string inputPath = workFolder + "/stdin";
    const std::string outputPath = workFolder + "/stdout";
    const std::string errorPath = workFolder + "/stderr";
    // Written before the spawn, because the child opens it read-only without creating it.
    putFile(inputPath, input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    pid_t child = 0;
    const int spawned = spawn(child, program, arguments, actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    ProgramResult result;
    result.exitStatus = waitForExit(child, program);
    result.standardOutput = fileBytes(outputPath);
    result.standardError = fileBytes(errorPath);
    return result;
}

pid_t startProgram(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &errorPath)
{
    // The child keeps this process's standard input and output; its error stream alone is
    // redirected.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = -1;
    return spawn(child, program, arguments, actions) == 0 ? child : -1;
}

ProgramTiming timeProgram(std::vector<std::string> command, bool oneProcessor,
                          const std::string &output)
{
    std::vector<char *> argv = argumentVector(command);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child inherits the affinity mask: narrow ours for the spawn, then widen it again.
    cpu_set_t all;
    // Saved in full first: this mask supplies the processors to choose from and is put back after
    // the spawn.
    sched_getaffinity(0, sizeof all, &all);
    if (oneProcessor) {
        // The last usable processor: the first one takes most of the interrupts.
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    // The clock starts before the spawn and stops after the wait, so the time includes starting
    // the program.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // Restored before the result is checked, so that a failed start does not leave this process on
    // one processor. The child already has its own narrowed copy.
    if (oneProcessor)
        sched_setaffinity(0, sizeof all, &all);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + command[0]);
    rusage usage{};
    ProgramTiming timing;
    timing.exitStatus = waitForExit(child, command[0], &usage);
    timing.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.peakKiB = usage.ru_maxrss;
    // Whole seconds and microseconds come as separate counts: 1 and 250000 make 1.25.
    timing.systemSeconds = static_cast<double>(usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    return timing;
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
        int errorEnds[2];
        if (pipe(errorEnds) != 0)
            throw std::runtime_error("cannot make a pipe");
        terminal = errorEnds[0];
        terminalEnd = errorEnds[1];
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe");
    // With the signal ignored, a write to a pipe nobody reads returns an error instead, which ends
    // up in written below.
    signal(SIGPIPE, SIG_IGN); // a program that ends early must not take this process with it
    const std::string outputPath = workFolder + "/stdout";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, terminalEnd, 2);
    // The child drops the originals once they are copied to 0 and 2. A writing end of the input
    // pipe left open in it would keep it from ever seeing the end of its input.
    for (const int fd : {terminal, terminalEnd, pipeEnds[0], pipeEnds[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    pid_t child = 0;
    const int spawned = spawn(child, program, arguments, actions);
    // If this process kept its copy of the error stream's far end, the read loop below would never
    // meet the end of the stream.
    close(terminalEnd);
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(terminal);
        close(pipeEnds[1]);
        throw std::runtime_error("cannot start " + program);
    }

    // The program writes little before its input comes, far less than the terminal holds.
    std::this_thread::sleep_for(inputDelay);
    // A failure is just noted here and thrown after the loop and the wait, so that the descriptors
    // are closed and the child reaped first.
    const bool written =
        write(pipeEnds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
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
    // The wait comes after the reading, since a child blocked on a full error stream could not
    // end.
    result.exitStatus = waitForExit(child, program);
    if (!written)
        throw std::runtime_error("cannot write the input of " + program);
    result.standardOutput = fileBytes(outputPath);
    return result;
}

} // namespace testsupport
