#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

/// Where stored settings are read from. All keys live in the section kSection
/// (settingskeys.h); the file's layout is described in inifile.h. Values are raw bytes, read
/// without any transcoding. The readers below are the one rule for a value that is missing or
/// does not parse, whichever source gives it.
class SettingsSource
{
public:
    virtual ~SettingsSource() = default;

    /// The stored value of `key`, whole and untrimmed; `defaultValue` when the file, the section
    /// or the key is missing. A key present with an empty value gives the empty text.
    std::string readText(std::string_view key, std::string_view defaultValue) const;

    /// The stored value of `key` parsed by parseStoredNumber; `defaultValue` when it is missing
    /// or does not parse.
    std::int32_t readNumber(std::string_view key, std::int32_t defaultValue) const;

    /// On when the stored number is not 0; a missing or unparsable value reads as
    /// `defaultValue`.
    bool readFlag(std::string_view key, bool defaultValue) const;

protected:
    /// The bytes stored under `key` in kSection; nothing when the file, the section or the key
    /// is missing.
    virtual std::optional<std::string> storedValue(std::string_view key) const = 0;

    /// storedValue() of a file whose content is `content` (nothing: no file).
    static std::optional<std::string> storedValueIn(const std::optional<std::string> &content,
                                                    std::string_view key);
};

/// The settings file's content read once: every key read afterwards comes from that one read,
/// whatever happens to the file meanwhile. A run reading all its options takes this.
class SettingsSnapshot final : public SettingsSource
{
public:
    /// The content of the file at `path`, read now; a file that cannot be read gives the
    /// defaults, as a missing one does.
    static SettingsSnapshot ofFile(const std::string &path);

    /// The given content (nothing: no file).
    explicit SettingsSnapshot(std::optional<std::string> content) : m_content(std::move(content)) {}

protected:
    std::optional<std::string> storedValue(std::string_view key) const override;

private:
    std::optional<std::string> m_content;
};

/// A stored number: "0x" or "0X" at the start of a text longer than two bytes stands for "$";
/// then leading spaces are skipped and the rest must be "$" with 1 to 8 hex digits (a 32-bit
/// pattern, "$FFFFFFFF" is -1) or an optional sign with decimal digits in the int32 range
/// (leading zeros allowed). Nothing for any other text, trailing blanks included.
std::optional<std::int32_t> parseStoredNumber(std::string_view text);

} // namespace settings
