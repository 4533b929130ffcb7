#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

/// A place where a rule changes what a page shows or how a browser reads it. Found where the
/// rule acts, whether or not protections then hold the rule back; it never changes output.
enum class HazardKind {
    TagNotP,            ///< chkP deletes a tag whose name only begins with "p" (pre, param, ...)
    Doctype,            ///< chkComment deletes the document type: the page renders in quirks mode
    ConditionalComment, ///< chkComment deletes "<!--[if", "<![if" or "<![endif]"
    ServerInclude,      ///< chkComment deletes a server-side include "<!--#"
    CommentTextLeft,    ///< chkComment deletes a comment only to its first '>': the rest shows
    PreformattedSpaces, ///< spaces collapsed inside <pre> or <textarea>
    PreformattedTrim,   ///< a line trimmed at its end inside <pre> or <textarea>
    ScriptStringSpaces, ///< spaces collapsed inside a quoted string of a script line
    FaceOutsideTag,     ///< chkFACE matches "face=" that is no attribute of a tag
    ValueNeedsQuotes,   ///< chkQuot unquotes a value that holds a blank, '>', quotes, '=' or '`'
    ForeignCharset,     ///< the page declares a charset that is neither windows-1251 nor UTF-8
};

inline constexpr std::size_t kHazardKindCount = 11;

struct HazardInfo
{
    std::string_view name; ///< short name, as reports print it
    std::string_view rule; ///< the switch or step that acts there
};

inline constexpr std::array<HazardInfo, kHazardKindCount> kHazardInfo = {{
    {"tag-not-p", "chkP"},
    {"doctype", "chkComment"},
    {"conditional-comment", "chkComment"},
    {"server-include", "chkComment"},
    {"comment-text-left", "chkComment"},
    {"preformatted-spaces", "spaces"},
    {"preformatted-trim", "trim"},
    {"script-string-spaces", "spaces"},
    {"face-outside-tag", "chkFACE"},
    {"value-needs-quotes", "chkQuot"},
    {"foreign-charset", "encoding"},
}};

constexpr const HazardInfo &hazardInfo(HazardKind kind)
{
    return kHazardInfo[static_cast<std::size_t>(kind)];
}

/// A hazard within one line: `column` is 1-based, counted in the line as the inline scanner
/// received it.
struct LineHazard
{
    HazardKind kind;
    std::size_t column;

    bool operator==(const LineHazard &) const = default;
};

/// A hazard of a document: `line` and `column` are 1-based.
struct Hazard
{
    HazardKind kind;
    std::size_t line;
    std::size_t column;

    bool operator==(const Hazard &) const = default;
};

using LineHazards = std::vector<LineHazard>;

} // namespace engine
