#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

/// What a finished program left: its exit status and everything it wrote.
struct ProgramResult
{
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
};

/// Runs `program` with `arguments` and waits for it; its standard input holds `input`.
/// The program's streams pass through files in `workFolder`, which must not be the folder
/// under test.
ProgramResult runProgram(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &input, const std::string &workFolder);

/// Where a program's standard error goes.
enum class ErrorStream { Terminal, Pipe };

/// Runs `program` with `arguments`, its standard input a pipe that gets `input` only after
/// `inputDelay` and is then closed, its standard error a terminal (a pseudo-terminal, whose
/// line breaks reach this as CR LF) or a pipe, read here. Standard output passes through a
/// file in `workFolder`.
ProgramResult runProgramWithLateInput(const std::string &program,
                                      const std::vector<std::string> &arguments,
                                      const std::string &input,
                                      std::chrono::milliseconds inputDelay, ErrorStream error,
                                      const std::string &workFolder);

/// The built quorvel-cli executable.
std::string cliExecutable();

} // namespace testsupport
