#include "settingskeys.h"

#include "inifile.h"

namespace settings {

std::optional<engine::Switch> switchFromKey(std::string_view key)
{
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        if (equalIgnoringAsciiCase(kSwitchKeys[i], key))
            return static_cast<engine::Switch>(i);
    }
    return std::nullopt;
}

} // namespace settings
