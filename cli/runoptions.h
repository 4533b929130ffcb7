#pragma once

#include "commandline.h"
#include "engine/optionset.h"

#include <string>
#include <vector>

namespace settings {
class SettingsStore;
}

namespace cli {

/// The settings file of the desktop program, quorvel.ini in the folder of the running
/// executable (the command line lives beside the desktop program).
std::string defaultSettingsPath();

/// Sets one switch as the options dialog would: turning chkP on turns chkPe on as well.
void applySwitch(engine::PlainOptionSet &options, engine::Switch which, bool on);

/// The options of a run as the desktop program has them after start-up: the fifteen switches
/// read from `store` (a missing file or key reads as off; chkP on also turns chkPe on) and the
/// replacement table, then `overrides` applied in order through applySwitch. Only reads.
engine::PlainOptionSet loadRunOptions(const settings::SettingsStore &store,
                                      const std::vector<SwitchOverride> &overrides);

} // namespace cli
