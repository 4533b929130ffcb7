#pragma once

#include "commandline.h"
#include "engine/options.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

/// The name of a site's own settings file, which the settings search looks for.
inline constexpr char kSiteSettingsName[] = ".quorvel.ini";

/// Where each input of a run takes its options from when no --settings is given: the nearest
/// .quorvel.ini in the input's folder or a folder above it, up to the file system's root (as
/// editorconfig finds its files), else the program's own settings (`fallback`). Each folder is
/// looked at, and each settings file read, once per run however many inputs share them; the
/// --set overrides apply on top of every file. A .quorvel.ini that cannot be read, or that is
/// not a settings file (settings::iniLayoutFault), fails the inputs it would serve and no
/// others.
class SiteSettings
{
public:
    SiteSettings(std::shared_ptr<const engine::Options> fallback,
                 std::vector<SwitchOverride> overrides);

    struct Choice
    {
        /// The options; null when `failure` says why the file found cannot be used.
        std::shared_ptr<const engine::Options> options;
        /// The settings file found; empty for the fallback.
        std::string path;
        /// "cannot read settings file PATH: REASON" or "settings file PATH cannot be used:
        /// REASON", to follow the name of an input it fails.
        std::string failure;
    };

    /// The choice for the file at `input`, a path as given (relative to the current folder).
    const Choice &forInput(const std::string &input);

private:
    // `folder` is absolute and lexically normal.
    const Choice &forFolder(const std::string &folder);
    const Choice &load(const std::string &path, std::optional<std::string> content, int fault);
    // The absolute folder of `input`; empty when the current folder cannot be had.
    std::string folderOfInput(const std::string &input);

    std::vector<SwitchOverride> m_overrides;
    // The current folder, asked once for all the relative inputs; empty when it cannot be had.
    std::optional<std::filesystem::path> m_currentFolder;
    Choice m_fallback;
    std::map<std::string, Choice> m_files;
    std::map<std::string, const Choice *> m_folders;
};

} // namespace cli
