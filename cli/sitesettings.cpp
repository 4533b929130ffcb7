/*
 * Finds the options for each input by climbing from its folder towards the root until a settings
 * file turns up, with the fallback as the last resort. forInput gets an absolute folder from
 * folderOfInput, and forFolder does the climb and calls load on the file it meets. The results are
 * kept in m_files, while m_folders maps each folder passed to a pointer to one of them or to
 * m_fallback. These pointers hold because a std::map does not move its elements and nothing is
 * erased.
 */
#include "sitesettings.h"

#include "runoptions.h"

#include "files/filefault.h"
#include "files/readablefile.h"
#include "settings/inifile.h"
#include "settings/settingskeys.h"
#include "settings/settingssource.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace cli {

namespace fs = std::filesystem;

SiteSettings::SiteSettings(std::shared_ptr<const engine::Options> fallback,
                           std::vector<SwitchOverride> overrides)
    : m_overrides(std::move(overrides))
{
    m_fallback.options = std::move(fallback);
}

std::string SiteSettings::folderOfInput(const std::string &input)
{
    fs::path path(input);
    if (path.empty())
        return {};
    if (path.is_relative()) {
        if (!m_currentFolder) {
            std::error_code error;
            m_currentFolder = fs::current_path(error);
            if (error)
                m_currentFolder->clear();
        }
        if (m_currentFolder->empty())
            return {};
        path = *m_currentFolder / path;
    }
    // Normalized as text, without asking the file system: "/w/a/../b/x.htm" gives "/w/b", so
    // different spellings share one entry in m_folders.
    return path.lexically_normal().parent_path().string();
}

const SiteSettings::Choice &SiteSettings::forInput(const std::string &input)
{
    const std::string folder = folderOfInput(input);
    return folder.empty() ? m_fallback : forFolder(folder);
}

const SiteSettings::Choice &SiteSettings::forFolder(const std::string &start)
{
    // The folders looked at on the way up, which all get what is found above them.
    std::vector<std::string> passed;
    const Choice *found = &m_fallback;
    for (fs::path folder(start);; folder = folder.parent_path()) {
        const std::string name = folder.string();
        // After an input in /s/a has found a file in /s, both folders are known; one in /s/b looks
        // only in its own folder and stops at /s.
        if (const auto known = m_folders.find(name); known != m_folders.end()) {
            found = known->second;
            break;
        }
        passed.push_back(name);
        const std::string candidate = (folder / kSiteSettingsName).string();
        int fault = 0;
        std::optional<std::string> content = files::readWholeFile(candidate, &fault);
        // Only a missing file lets the climb go on. Another fault, such as a refused permission,
        // stops it here, so that the input fails rather than silently taking settings from higher
        // up.
        if (content || (fault != ENOENT && fault != ENOTDIR)) {
            found = &load(candidate, std::move(content), fault);
            break;
        }
        if (!folder.has_relative_path())
            break; // the file system's root
    }
    for (const std::string &folder : passed)
        m_folders.emplace(folder, found);
    return *found;
}

const SiteSettings::Choice &SiteSettings::load(const std::string &path,
                                               std::optional<std::string> content, int fault)
{
    Choice &choice = m_files[path];
    choice.path = path;
    // Both failure returns leave `options` null, and the entry stays in m_files, so later inputs
    // get the same message.
    if (!content) {
        choice.failure = "cannot read settings file " + path + ": " + files::faultReason(fault);
        return choice;
    }
    if (const std::optional<std::string> wrong =
            settings::iniLayoutFault(*content, settings::kSection)) {
        choice.failure = "settings file " + path + " cannot be used: " + *wrong;
        return choice;
    }
    choice.options = std::make_shared<const engine::Options>(
        loadRunOptions(settings::SettingsSnapshot(std::move(content)), m_overrides));
    return choice;
}

} // namespace cli
