#include "optionset.h"

namespace engine {

std::optional<Switch> switchFromKey(std::string_view key)
{
    for (std::size_t i = 0; i < kSwitchCount; ++i) {
        if (kSwitchKeys[i] == key)
            return static_cast<Switch>(i);
    }
    return std::nullopt;
}

} // namespace engine
