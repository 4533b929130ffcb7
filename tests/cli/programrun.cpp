#include "programrun.h"

#include "tests/support/scratchfolder.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char **environ;

namespace testsupport {

ProgramResult runProgram(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &input, const std::string &workFolder)
{
    const std::string inputPath = workFolder + "/stdin";
    const std::string outputPath = workFolder + "/stdout";
    const std::string errorPath = workFolder + "/stderr";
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
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child)
        throw std::runtime_error("cannot wait for " + program);

    ProgramResult result;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.standardOutput = fileBytes(outputPath);
    result.standardError = fileBytes(errorPath);
    return result;
}

std::string cliExecutable()
{
    return QUORVEL_CLI_EXECUTABLE;
}

} // namespace testsupport
