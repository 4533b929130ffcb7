#include "inifile.h"

#include "engine/bytetext.h"
#include "engine/textencoding.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace settings {

namespace {

/// One line of the INI text: its bytes without the line end, and where it lies in the text.
struct IniLine
{
    std::string_view text;
    std::size_t begin = 0;   // offset of the first byte
    std::size_t textEnd = 0; // offset just past the text, where the line end starts
    std::size_t end = 0;     // offset just past the line end
};

/// Where the INI text starts: past the UTF-8 byte-order mark that some editors put first,
/// which would otherwise hide the first section's header.
std::size_t textStart(std::string_view content)
{
    return content.starts_with(engine::kUtf8ByteOrderMark) ? engine::kUtf8ByteOrderMark.size() : 0;
}

/// The lines of `content`, split at LF with a CR before the LF dropped from the text; a last
/// line without LF is a line too, an empty text has none.
std::vector<IniLine> splitLines(std::string_view content)
{
    std::vector<IniLine> lines;
    std::size_t begin = textStart(content);
    while (begin < content.size()) {
        const std::size_t lf = content.find('\n', begin);
        const std::size_t end = lf == std::string_view::npos ? content.size() : lf + 1;
        std::size_t textEnd = lf == std::string_view::npos ? content.size() : lf;
        if (lf != std::string_view::npos && textEnd > begin && content[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back({content.substr(begin, textEnd - begin), begin, textEnd, end});
        begin = end;
    }
    return lines;
}

bool isNameBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// `text` without the spaces and tabs at either end.
std::string_view trimName(std::string_view text)
{
    while (!text.empty() && isNameBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isNameBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string_view> sectionHeaderName(std::string_view line)
{
    while (!line.empty() && isNameBlank(line.front()))
        line.remove_prefix(1);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimName(line.substr(1, close - 1));
}

/// The position of the "=" in a key line whose name is `key`, or nothing.
std::optional<std::size_t> keyEquals(std::string_view line, std::string_view key)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    if (!engine::equalIgnoringAsciiCase(trimName(line.substr(0, equals)), key))
        return std::nullopt;
    return equals;
}

/// The lines of one section: its header's index and the index just past its last line.
struct SectionSpan
{
    std::size_t header = 0;
    std::size_t end = 0;
};

std::optional<SectionSpan> findSection(const std::vector<IniLine> &lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionHeaderName(lines[i].text);
        if (!name || !engine::equalIgnoringAsciiCase(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionHeaderName(lines[end].text))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> findIniValue(std::string_view content, std::string_view section,
                                             std::string_view key)
{
    const std::vector<IniLine> lines = splitLines(content);
    const auto span = findSection(lines, section);
    if (!span)
        return std::nullopt;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (const auto equals = keyEquals(lines[i].text, key))
            return lines[i].text.substr(*equals + 1);
    }
    return std::nullopt;
}

std::string withIniValue(std::string_view content, std::string_view section, std::string_view key,
                         std::string_view value)
{
    const std::vector<IniLine> lines = splitLines(content);
    std::string result(content);
    const auto span = findSection(lines, section);
    if (!span) {
        if (result.size() > textStart(content) && result.back() != '\n')
            result += "\r\n";
        result.append("[").append(section).append("]\r\n");
        result.append(key).append("=").append(value).append("\r\n");
        return result;
    }

    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (const auto equals = keyEquals(lines[i].text, key)) {
            const std::size_t valueBegin = lines[i].begin + *equals + 1;
            result.replace(valueBegin, lines[i].textEnd - valueBegin, value);
            return result;
        }
    }

    // A new key goes after the section's last non-blank line, ahead of the blank lines that
    // part it from the next section.
    std::size_t anchor = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (!engine::isBlank(lines[i].text))
            anchor = i;
    }
    std::string added;
    if (lines[anchor].end == lines[anchor].textEnd)
        added = "\r\n";
    added.append(key).append("=").append(value).append("\r\n");
    result.insert(lines[anchor].end, added);
    return result;
}

std::optional<std::string> iniLayoutFault(std::string_view content, std::string_view section)
{
    if (content.find('\0') != std::string_view::npos)
        return std::string("it holds a NUL byte");
    const std::vector<IniLine> lines = splitLines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = trimName(lines[i].text);
        if (text.empty() || text.starts_with(';') || text.starts_with('#') ||
            sectionHeaderName(text) || text.find('=') != std::string_view::npos)
            continue;
        return "line " + std::to_string(i + 1) + " is neither a section, a key nor a comment";
    }
    if (!findSection(lines, section))
        return "it has no [" + std::string(section) + "] section";
    return std::nullopt;
}

bool hasIniSection(std::string_view content, std::string_view section)
{
    return findSection(splitLines(content), section).has_value();
}

} // namespace settings
