#pragma once

#include <filesystem>
#include <string>

namespace bench {

/// Writes `bytes` to `path` with a plain write (no fsync); throws on failure.
void writePlain(const std::string &path, const std::string &bytes);

/// The whole file; throws when it cannot be read.
std::string readOrThrow(const std::string &path);

/// A settings file for quorvel-cli with every switch on except chkScroll (working-copy mode).
std::string everySwitchOnSettings();

} // namespace bench
