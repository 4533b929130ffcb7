#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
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

/// Starts `program` with `arguments`, its standard error into `errorPath`, and leaves it
/// running; -1 when it cannot be started. The caller waits for it.
pid_t startProgram(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &errorPath);

/// How a timed program ran, as the kernel counted it.
struct ProgramTiming
{
    double seconds = 0;
    double systemSeconds = 0; // processor time in the kernel, its children's included
    long peakKiB = 0;
    int exitStatus = 0; // -1 when a signal ended the process
};

/// Runs `command` (its first word looked up in PATH) with its standard streams on /dev/null,
/// its standard output in `output` when given, on the first usable processor alone when
/// `oneProcessor`, and returns its wall time and peak memory. The peak starts at this
/// process's own: a program started from it counts its parent's memory as its own until it
/// is replaced.
ProgramTiming timeProgram(std::vector<std::string> command, bool oneProcessor,
                          const std::string &output = "/dev/null");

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

} // namespace testsupport
