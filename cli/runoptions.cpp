/*
 * Builds a run's options by reading the stored ones and laying the command line's overrides over
 * them.
 */
#include "runoptions.h"

#include "settings/programlocations.h"
#include "settings/settingssource.h"
#include "settings/storedoptions.h"

namespace cli {

std::string defaultSettingsPath()
{
    return settings::locateProgramFiles().settingsPath;
}

engine::Options loadRunOptions(const settings::SettingsSource &store,
                               const std::vector<SwitchOverride> &overrides)
{
    engine::Options options = settings::loadStoredOptions(store);
    for (const SwitchOverride &override : overrides) {
        // An override without a `which` stands for Protect; among several of these the last one
        // wins, as they apply in order.
        if (override.which)
            settings::applySwitch(options, *override.which, override.on);
        else
            options.protect = override.on;
    }
    return options;
}

} // namespace cli
