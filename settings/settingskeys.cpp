/*
 * Finds a switch by linear search through kSwitchKeys, where the matching index is itself the enum
 * value.
 */
#include "settingskeys.h"

#include "engine/bytetext.h"

namespace settings {

std::optional<engine::Switch> switchFromKey(std::string_view key)
{
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        if (engine::equalIgnoringAsciiCase(kSwitchKeys[i], key))
            return static_cast<engine::Switch>(i);
    }
    return std::nullopt;
}

} // namespace settings
