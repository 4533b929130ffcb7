#pragma once

#include <cstdint>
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

/// The AutoStart switch (a flag, off by default). The fifteen rule switches are stored under
/// the names in engine::kSwitchKeys, off by default too.
inline constexpr std::string_view kAutoStartKey = "chkAuto";

/// The replacement table in its stored form (see replacementtable.h).
inline constexpr std::string_view kReplacementTableKey = "TBreplace";
inline constexpr std::string_view kReplacementTableDefault = "|||";

} // namespace settings
