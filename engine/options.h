#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

/// The fifteen rule switches, in the order in which their stored values are restored.
/// Each is named after its settings key without "chk".
enum class Switch {
    P,       ///< delete every tag that begins "<p" (turning it on turns Pe on too)
    Pe,      ///< delete "</p>"
    LIe,     ///< delete "</li>"
    NBSP,    ///< turn "&nbsp;" into one space
    FONT,    ///< delete "<font" tags and "</font>"
    FACE,    ///< delete face="..." attributes
    Quot,    ///< unquote the values of the layout attributes (kQuotedAttributePrefixes)
    Comment, ///< delete "<!" markup (comments, DOCTYPE) outside scripts and styles
    ES,      ///< remove blank lines, and lines the rules leave empty
    BS,      ///< trim the blanks at the start of each line
    StoB,    ///< "<strong>" to "<b>"
    EMtoI,   ///< "<em>" to "<i>"
    BQtoUL,  ///< "<blockquote>" to "<ul>"
    Ja,      ///< escape the letter "я" (byte 0xFF) as "\я" inside scripts
    Scroll,  ///< live mode: change the document line by line as the run goes, not at the end
};

inline constexpr std::size_t kSwitchCount = 15;

/// One row of the replacement table: mark, find text and replacement, as the user typed them.
struct ReplacementRow
{
    std::string mark;
    std::string find;
    std::string replacement;

    bool operator==(const ReplacementRow &) const = default;
};

/// The options of one run: the switches and the rows of the replacement table (Windows-1251
/// bytes as typed). A plain value, made once when the run starts by whoever starts it: the
/// options dialog, the command line or a test.
struct Options
{
    std::array<bool, kSwitchCount> switches{};
    /// The dialog's table always holds at least one row, so the default does too.
    std::vector<ReplacementRow> rows{ReplacementRow{}};
    /// Protections: the rules leave <pre> and <textarea> blocks, document types, conditional
    /// comments, server-side includes, values that need their quotes and the strings of script
    /// lines as they are. Off, every byte is as the rules alone make it.
    bool protect = false;

    bool isOn(Switch s) const { return switches[static_cast<std::size_t>(s)]; }
    void set(Switch s, bool on) { switches[static_cast<std::size_t>(s)] = on; }

    bool operator==(const Options &) const = default;
};

} // namespace engine
