#pragma once

#include <string>

/// The built quorvel-cli executable.
inline std::string cliExecutable()
{
    return QUORVEL_CLI_EXECUTABLE;
}
