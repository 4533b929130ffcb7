#pragma once

#include "options.h"

#include <array>
#include <string_view>

namespace engine {

/// One built-in whole-line pass: every occurrence of `find` (search form) is replaced by
/// `replacement`, or deleted when `replacement` is null.
struct TagPass
{
    Switch flag;
    std::string_view find;
    const char *replacement;
};

/// The built-in passes in the order they run; the replacement table runs between the
/// blockquote passes and the left trim (see kTablePassIndex).
inline constexpr std::array<TagPass, 10> kTagPasses = {{
    {Switch::StoB, "<strong>", "<b>"},
    {Switch::StoB, "</strong>", "</b>"},
    {Switch::EMtoI, "<em>", "<i>"},
    {Switch::EMtoI, "</em>", "</i>"},
    {Switch::BQtoUL, "<blockquote>", "<ul>"},
    {Switch::BQtoUL, "</blockquote>", "</ul>"},
    // -- replacement table, then the left trim under chkBS --
    {Switch::Pe, "</p>", nullptr},
    {Switch::LIe, "</li>", nullptr},
    {Switch::NBSP, "&nbsp;", " "},
    {Switch::FONT, "</font>", nullptr},
}};

/// Passes before this index run before the replacement table and the left trim.
inline constexpr std::size_t kTablePassIndex = 6;

/// The layout attributes whose double-quoted values lose their quotes: the name, "=" and the
/// opening quote. No prefix begins another, so at most one matches at a position.
inline constexpr std::array<std::string_view, 13> kQuotedAttributePrefixes = {
    "topmargin=\"",   "leftmargin=\"", "width=\"",  "height=\"", "align=\"",
    "valign=\"",      "border=\"",     "hspace=\"", "vspace=\"", "cellpadding=\"",
    "cellspacing=\"", "size=\"",       "target=\"",
};

} // namespace engine
