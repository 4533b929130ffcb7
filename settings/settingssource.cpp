/*
 * Turns stored bytes into text, numbers and flags. The readers share one path: readFlag asks
 * readNumber, which parses what the virtual storedValue returns, while readText hands that value
 * over unparsed. A source decides only where the file content comes from; storedValueIn does the
 * lookup in it.
 */
#include "settingssource.h"

#include "files/readablefile.h"
#include "inifile.h"
#include "settingskeys.h"

#include <limits>

namespace settings {

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// One to eight hex digits taken as a 32-bit pattern.
std::optional<std::int32_t> parseHexPattern(std::string_view digits)
{
    // Eight digits fill 32 bits; a ninth would push the first one out of the pattern.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t pattern = 0;
    for (const char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        // "1F" goes from 1 to 1 * 16 + 15 = 31.
        pattern = pattern << 4 | static_cast<std::uint32_t>(digit);
    }
    // Patterns from "80000000" up come out negative.
    return static_cast<std::int32_t>(pattern);
}

/// An optional sign and one or more decimal digits, within the int32 range.
std::optional<std::int32_t> parseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // One above the int32 maximum, 2147483648, so that the digits of "-2147483648" still pass; the
    // sign is applied only after the loop.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > kLimit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only a magnitude of exactly 2147483648 without a minus sign is caught here.
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string SettingsSource::readText(std::string_view key, std::string_view defaultValue) const
{
    std::optional<std::string> value = storedValue(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::int32_t SettingsSource::readNumber(std::string_view key, std::int32_t defaultValue) const
{
    const std::optional<std::string> value = storedValue(key);
    if (!value)
        return defaultValue;
    return parseStoredNumber(*value).value_or(defaultValue);
}

bool SettingsSource::readFlag(std::string_view key, bool defaultValue) const
{
    // The default travels as 1 or 0, so a missing or bad value comes back as that same flag.
    return readNumber(key, defaultValue ? 1 : 0) != 0;
}

SettingsSnapshot SettingsSnapshot::ofFile(const std::string &path)
{
    return SettingsSnapshot(files::readWholeFile(path));
}

std::optional<std::string> SettingsSource::storedValueIn(const std::optional<std::string> &content,
                                                         std::string_view key)
{
    if (!content)
        return std::nullopt;
    const std::optional<std::string_view> value = findIniValue(*content, kSection, key);
    // Copied into an owned string, because SettingsStore passes content that is a temporary and
    // gone once its storedValue returns.
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<std::string> SettingsSnapshot::storedValue(std::string_view key) const
{
    return storedValueIn(m_content, key);
}

std::optional<std::int32_t> parseStoredNumber(std::string_view text)
{
    // "0x" turns into "$" before the spaces are skipped, so " 0x1" is no number.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseHexPattern(text.substr(2));
    // Only spaces are skipped; a leading tab stays and makes parseDecimal refuse the text.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '$')
        return parseHexPattern(text.substr(1));
    return parseDecimal(text);
}

} // namespace settings
