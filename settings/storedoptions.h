#pragma once

#include "engine/options.h"

#include <optional>
#include <string_view>

namespace settings {

class SettingsSource;

/// The switch that turning `s` on turns on as well: chkP turns chkPe on; the others none.
std::optional<engine::Switch> companionOf(engine::Switch s);

/// Sets one switch the way its check box does: turning it on turns its companion on too.
void applySwitch(engine::Options &options, engine::Switch which, bool on);

/// Whether `content` can be a settings file: empty or blank, or holding the "[Quorvel]"
/// section, and no NUL byte. Anything else (another file put in its place, a binary) holds
/// no settings, though reading it would give the defaults.
bool holdsSettings(std::string_view content);

/// The options of a run as the desktop program has them after start-up: the fifteen switches
/// read in order (a missing file or key reads as off), each one read as on applied through
/// applySwitch, then the protections (kProtectKey) and the replacement table. Only reads.
engine::Options loadStoredOptions(const SettingsSource &store);

} // namespace settings
