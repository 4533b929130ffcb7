#pragma once

#include "engine/options.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace settings {

/// The one section of the settings file; every key below lives in it.
inline constexpr std::string_view kSection = "Quorvel";

/// The folder that the Open and Save dialogs start in, with its trailing separator.
inline constexpr std::string_view kIniDirKey = "IniDir";

/// The editor font's family name.
inline constexpr std::string_view kFontNameKey = "FontName";
inline constexpr std::string_view kFontNameDefault = "MS Sans Serif";

/// The editor font's size in points.
inline constexpr std::string_view kFontSizeKey = "FontSize";
inline constexpr std::int32_t kFontSizeDefault = 8;

/// The AutoStart switch (a flag, off by default).
inline constexpr std::string_view kAutoStartKey = "chkAuto";

/// The keys of the fifteen rule switches (flags, off by default), indexed by engine::Switch.
/// They are also the names of the switches' check boxes and of `quorvel-cli --set`.
inline constexpr std::array<std::string_view, engine::kSwitchCount> kSwitchKeys = {
    "chkP",  "chkPe", "chkLIe",  "chkNBSP",  "chkFONT",   "chkFACE", "chkQuot",   "chkComment",
    "chkES", "chkBS", "chkStoB", "chkEMtoI", "chkBQtoUL", "chkJa",   "chkScroll",
};

constexpr std::string_view switchKey(engine::Switch s)
{
    return kSwitchKeys[static_cast<std::size_t>(s)];
}

/// The switch whose key is `key`, its letters in any case as in the settings file, if any.
std::optional<engine::Switch> switchFromKey(std::string_view key);

/// The protections (engine::Options::protect; a flag, off by default). Not one of the fifteen
/// switches: it is read after them and turns no other switch on.
inline constexpr std::string_view kProtectKey = "Protect";

/// The replacement table in its stored form (see replacementtable.h).
inline constexpr std::string_view kReplacementTableKey = "TBreplace";
inline constexpr std::string_view kReplacementTableDefault = "|||";

} // namespace settings
