#pragma once

#include "settingssource.h"

#include "files/fileerror.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {

/// A settings write that did not reach the file. what() is "Unable to write to <path>"; the
/// file keeps the content it had before the write.
class SettingsError : public files::FaultError
{
public:
    /// `fault` as files::FaultError::fault().
    explicit SettingsError(const std::string &path, int fault = 0)
        : files::FaultError("Unable to write to " + path, fault), m_path(path)
    {}

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

/// The accessor of the settings file. It holds only the file's path: every read opens the
/// file and sees its current content, every write rewrites it at once. Values are written as
/// raw bytes, without any transcoding, as they are read (SettingsSource).
class SettingsStore final : public SettingsSource
{
public:
    /// Remembers `path`; touches no file and cannot fail.
    explicit SettingsStore(std::string path);

    /// The settings file's path, as given.
    const std::string &path() const { return m_path; }

    /// Stores `value` under `key`, creating the file and the section when missing and keeping
    /// every other line byte for byte. Throws SettingsError when the file cannot be written
    /// (a read-only file or folder included) or `value` holds a CR or LF (which the file cannot
    /// carry); the file is then left as it was.
    /// Throws std::invalid_argument for an empty key or one holding "=", CR or LF.
    void writeText(std::string_view key, std::string_view value);

    /// Stores the decimal form of `value` through writeText.
    void writeNumber(std::string_view key, std::int32_t value);

    /// Stores "1" for on and "0" for off through writeText.
    void writeFlag(std::string_view key, bool on);

protected:
    std::optional<std::string> storedValue(std::string_view key) const override;

private:
    std::string m_path;
};

/// The full path of the running executable, from /proc/self/exe; empty when it is unknown.
std::string currentExecutablePath();

} // namespace settings
