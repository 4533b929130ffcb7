/*
 * Reads and changes the settings file with nothing cached but its path. A write checks key and
 * value, reads the whole file, puts the one value into that text and hands the result to an atomic
 * write. writeNumber and writeFlag only choose the text and go the same way.
 */
#include "settingsstore.h"

#include "files/atomicfile.h"
#include "files/readablefile.h"
#include "inifile.h"
#include "settingskeys.h"

#include <filesystem>

namespace settings {

namespace {

bool holdsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool somethingExistsAt(const std::string &path)
{
    // Looks at the link itself, so a dangling link counts as something there and is not taken for
    // a missing file.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

} // namespace

SettingsStore::SettingsStore(std::string path) : m_path(std::move(path)) {}

std::optional<std::string> SettingsStore::storedValue(std::string_view key) const
{
    return storedValueIn(files::readWholeFile(m_path), key);
}

void SettingsStore::writeText(std::string_view key, std::string_view value)
{
    // Both checks come before any file access, as a line break or "=" would change how the line
    // splits when read back.
    if (key.empty() || key.find('=') != std::string_view::npos || holdsLineBreak(key))
        throw std::invalid_argument("Invalid settings key");
    if (holdsLineBreak(value))
        throw SettingsError(m_path);

    std::string current;
    int fault = 0;
    // A missing file leaves `current` empty, and the new content is built from that.
    if (auto content = files::readWholeFile(m_path, &fault))
        current = std::move(*content);
    else if (somethingExistsAt(m_path))
        throw SettingsError(m_path, fault); // there but unreadable: rewriting it would lose it

    if (!files::writeFileAtomically(m_path, withIniValue(current, kSection, key, value), &fault,
                                    files::ReadOnlyFolder::Refuse))
        throw SettingsError(m_path, fault);
}

void SettingsStore::writeNumber(std::string_view key, std::int32_t value)
{
    writeText(key, std::to_string(value));
}

void SettingsStore::writeFlag(std::string_view key, bool on)
{
    writeText(key, on ? "1" : "0");
}

std::string currentExecutablePath()
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : target.string();
}

} // namespace settings
