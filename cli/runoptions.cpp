#include "runoptions.h"

#include "engine/pathtext.h"
#include "settings/settingsstore.h"
#include "settings/storedoptions.h"

#include <string_view>

namespace cli {

namespace {

constexpr std::string_view kSettingsFileName = "quorvel.ini";

} // namespace

std::string defaultSettingsPath()
{
    const std::string executable = settings::currentExecutablePath();
    return std::string(engine::folderOfPath(executable)) + std::string(kSettingsFileName);
}

engine::PlainOptionSet loadRunOptions(const settings::SettingsStore &store,
                                      const std::vector<SwitchOverride> &overrides)
{
    engine::PlainOptionSet options = settings::loadStoredOptions(store);
    for (const SwitchOverride &override : overrides)
        settings::applySwitch(options, override.which, override.on);
    return options;
}

} // namespace cli
