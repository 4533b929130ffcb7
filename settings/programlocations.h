#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

/// The settings file's name, in portable mode and in the user's configuration folder alike.
inline constexpr std::string_view kSettingsFileName = "quorvel.ini";

/// Where the program keeps its files. Folders end with "/".
struct ProgramLocations
{
    /// True when everything lives beside the executable.
    bool portable = false;
    /// The settings file.
    std::string settingsPath;
    /// The folder of the work files (the undo snapshot and the preview).
    std::string workFolder;
    /// The folder the Open and Save dialogs start in until the user picks another one.
    std::string documentsFolder;

    bool operator==(const ProgramLocations &) const = default;
};

/// What the location rule reads of the running system.
struct LocationFacts
{
    /// The value of an environment variable; nothing when it is unset.
    std::function<std::optional<std::string>(const char *name)> variable;
    /// Whether the real user (not the effective one) may create files in `folder`.
    std::function<bool(const std::string &folder)> canWrite;

    /// The environment of this process, and access(2) with W_OK for writing.
    static LocationFacts ofThisProcess();
};

/// The location rule. With the executable's folder F:
/// - portable mode when F holds kSettingsFileName, or when the user can write F and F is not
///   an installed copy (no installed layout beside it: F/../share/applications/ holding the
///   desktop entry, or F/../share/man/man1/ the command line's man page): settings, work files
///   and the dialogs' first folder are all F;
/// - otherwise the XDG base directories: settings in $XDG_CONFIG_HOME/quorvel/ (default
///   ~/.config), work files in $XDG_RUNTIME_DIR/quorvel/ when that variable names a folder the
///   user can write, else in $XDG_CACHE_HOME/quorvel/ (default ~/.cache), and the dialogs
///   start in the home folder.
/// A variable that is empty or not an absolute path counts as unset. The home folder is $HOME,
/// or the password database's entry of the real user when that is unset. Only looks at files.
ProgramLocations locateProgramFiles(std::string_view executablePath, const LocationFacts &facts);

/// The rule for the running executable with the facts of this process.
ProgramLocations locateProgramFiles();

/// Creates the folders that `locations` names and that are missing (and their missing
/// parents) with mode 0700, and gives an existing work folder of the user's mode 0700, so that
/// no other user can read the work files. Returns false when a folder cannot be made; the
/// program then meets the failure at its first write there, with that write's own message.
bool prepareFolders(const ProgramLocations &locations);

} // namespace settings
