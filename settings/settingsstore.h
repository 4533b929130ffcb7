#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {

/// A settings write that did not reach the file. what() is "Unable to write to <path>"; the
/// file keeps the content it had before the write.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const std::string &path)
        : std::runtime_error("Unable to write to " + path), m_path(path)
    {}

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

/// The accessor of the settings file. It holds only the file's path: every read opens the
/// file and sees its current content, every write rewrites it at once. All keys live in the
/// section kSection (settingskeys.h); the file's layout is described in inifile.h. Values are
/// raw bytes, read and written without any transcoding.
class SettingsStore
{
public:
    /// Remembers `path`; touches no file and cannot fail.
    explicit SettingsStore(std::string path);

    /// The settings file's path, as given.
    const std::string &path() const { return m_path; }

    /// The stored value of `key`, whole and untrimmed; `defaultValue` when the file, the section
    /// or the key is missing. A key present with an empty value gives the empty text.
    std::string readText(std::string_view key, std::string_view defaultValue) const;

    /// Stores `value` under `key`, creating the file and the section when missing and keeping
    /// every other line byte for byte. Throws SettingsError when the file cannot be written
    /// (a read-only file or folder included) or `value` holds a CR or LF (which the file cannot
    /// carry); the file is then left as it was.
    /// Throws std::invalid_argument for an empty key or one holding "=", CR or LF.
    void writeText(std::string_view key, std::string_view value);

    /// The stored value of `key` parsed by parseStoredNumber; `defaultValue` when it is missing
    /// or does not parse.
    std::int32_t readNumber(std::string_view key, std::int32_t defaultValue) const;

    /// Stores the decimal form of `value` through writeText.
    void writeNumber(std::string_view key, std::int32_t value);

    /// On when the stored number is not 0; a missing or unparsable value reads as
    /// `defaultValue`.
    bool readFlag(std::string_view key, bool defaultValue) const;

    /// Stores "1" for on and "0" for off through writeText.
    void writeFlag(std::string_view key, bool on);

private:
    std::string m_path;
};

/// A stored number: "0x" or "0X" at the start of a text longer than two bytes stands for "$";
/// then leading spaces are skipped and the rest must be "$" with 1 to 8 hex digits (a 32-bit
/// pattern, "$FFFFFFFF" is -1) or an optional sign with decimal digits in the int32 range
/// (leading zeros allowed). Nothing for any other text, trailing blanks included.
std::optional<std::int32_t> parseStoredNumber(std::string_view text);

/// The full path of the running executable, from /proc/self/exe; empty when it is unknown.
std::string currentExecutablePath();

} // namespace settings
