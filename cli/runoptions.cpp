#include "runoptions.h"

#include "settings/replacementtable.h"
#include "settings/settingsstore.h"

#include <string_view>

namespace cli {

namespace {

constexpr std::string_view kSettingsFileName = "quorvel.ini";

} // namespace

std::string defaultSettingsPath()
{
    const std::string executable = settings::currentExecutablePath();
    const std::size_t slash = executable.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
    return folder + std::string(kSettingsFileName);
}

void applySwitch(engine::PlainOptionSet &options, engine::Switch which, bool on)
{
    options.set(which, on);
    if (which == engine::Switch::P && on)
        options.set(engine::Switch::Pe, true);
}

engine::PlainOptionSet loadRunOptions(const settings::SettingsStore &store,
                                      const std::vector<SwitchOverride> &overrides)
{
    engine::PlainOptionSet options;
    // As the options dialog restores them: every switch starts off, and chkP read as on turns
    // chkPe on whatever chkPe holds.
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i) {
        const auto which = static_cast<engine::Switch>(i);
        if (store.readFlag(engine::kSwitchKeys[i], false))
            applySwitch(options, which, true);
    }
    options.rows = settings::loadReplacementTable(store);
    for (const SwitchOverride &override : overrides)
        applySwitch(options, override.which, override.on);
    return options;
}

} // namespace cli
