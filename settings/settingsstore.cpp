#include "settingsstore.h"

#include "engine/atomicfile.h"
#include "inifile.h"
#include "settingskeys.h"

#include <filesystem>
#include <limits>

namespace settings {

namespace {

bool holdsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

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
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t pattern = 0;
    for (const char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        pattern = pattern << 4 | static_cast<std::uint32_t>(digit);
    }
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
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool somethingExistsAt(const std::string &path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

} // namespace

SettingsStore::SettingsStore(std::string path) : m_path(std::move(path)) {}

std::string SettingsStore::readText(std::string_view key, std::string_view defaultValue) const
{
    const auto content = engine::readWholeFile(m_path);
    if (!content)
        return std::string(defaultValue);
    const auto value = findIniValue(*content, kSection, key);
    return std::string(value ? *value : defaultValue);
}

void SettingsStore::writeText(std::string_view key, std::string_view value)
{
    if (key.empty() || key.find('=') != std::string_view::npos || holdsLineBreak(key))
        throw std::invalid_argument("Invalid settings key");
    if (holdsLineBreak(value))
        throw SettingsError(m_path);

    std::string current;
    if (auto content = engine::readWholeFile(m_path))
        current = std::move(*content);
    else if (somethingExistsAt(m_path))
        throw SettingsError(m_path); // there but unreadable: rewriting it would lose its content

    if (!engine::writeFileAtomically(m_path, withIniValue(current, kSection, key, value), nullptr,
                                     engine::ReadOnlyFolder::Refuse))
        throw SettingsError(m_path);
}

std::int32_t SettingsStore::readNumber(std::string_view key, std::int32_t defaultValue) const
{
    return parseStoredNumber(readText(key, {})).value_or(defaultValue);
}

void SettingsStore::writeNumber(std::string_view key, std::int32_t value)
{
    writeText(key, std::to_string(value));
}

bool SettingsStore::readFlag(std::string_view key, bool defaultValue) const
{
    return readNumber(key, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::writeFlag(std::string_view key, bool on)
{
    writeText(key, on ? "1" : "0");
}

std::optional<std::int32_t> parseStoredNumber(std::string_view text)
{
    // "0x" turns into "$" before the spaces are skipped, so " 0x1" is no number.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseHexPattern(text.substr(2));
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '$')
        return parseHexPattern(text.substr(1));
    return parseDecimal(text);
}

std::string currentExecutablePath()
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : target.string();
}

} // namespace settings
