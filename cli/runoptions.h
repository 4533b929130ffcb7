#pragma once

#include "commandline.h"
#include "engine/options.h"

#include <string>
#include <vector>

namespace settings {
class SettingsSource;
}

namespace cli {

/// The settings file of the desktop program, found by the desktop program's own rule
/// (settings::locateProgramFiles): quorvel.ini beside the running executable in portable mode,
/// else in the user's configuration folder. The command line lives beside the desktop program.
std::string defaultSettingsPath();

/// The options of a run as the desktop program has them after start-up
/// (settings::loadStoredOptions), then `overrides` applied in order: a switch through
/// settings::applySwitch, Protect as it is. Only reads.
engine::Options loadRunOptions(const settings::SettingsSource &store,
                               const std::vector<SwitchOverride> &overrides);

} // namespace cli
