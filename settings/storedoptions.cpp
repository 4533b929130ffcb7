/*
 * Builds a run's engine options from stored settings. Each stored switch goes through applySwitch,
 * which also sets the companion that companionOf names; the protections and the table rows follow.
 */
#include "storedoptions.h"

#include "inifile.h"
#include "replacementtable.h"
#include "settingskeys.h"
#include "settingsstore.h"

namespace settings {

std::optional<engine::Switch> companionOf(engine::Switch s)
{
    if (s == engine::Switch::P)
        return engine::Switch::Pe;
    return std::nullopt;
}

void applySwitch(engine::Options &options, engine::Switch which, bool on)
{
    options.set(which, on);
    // Turning a switch off leaves its companion as it is.
    if (const std::optional<engine::Switch> companion = companionOf(which); on && companion)
        options.set(*companion, true);
}

bool holdsSettings(std::string_view content)
{
    // Tested first, so a NUL rules the content out even beside a valid section.
    if (content.find('\0') != std::string_view::npos)
        return false;
    if (content.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return true;
    return hasIniSection(content, kSection);
}

engine::Options loadStoredOptions(const SettingsSource &store)
{
    engine::Options options;
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        // An off flag is skipped, not applied: with chkP=1 and chkPe=0, setting Pe off would undo
        // what P has just turned on.
        if (store.readFlag(kSwitchKeys[i], false))
            applySwitch(options, static_cast<engine::Switch>(i), true);
    }
    options.protect = store.readFlag(kProtectKey, false);
    options.rows = loadReplacementTable(store);
    return options;
}

} // namespace settings
