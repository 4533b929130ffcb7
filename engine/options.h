#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

/// The fifteen rule switches, in the order in which their stored values are restored.
enum class Switch {
    P,
    Pe,
    LIe,
    NBSP,
    FONT,
    FACE,
    Quot,
    Comment,
    ES,
    BS,
    StoB,
    EMtoI,
    BQtoUL,
    Ja,
    Scroll,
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

    bool isOn(Switch s) const { return switches[static_cast<std::size_t>(s)]; }
    void set(Switch s, bool on) { switches[static_cast<std::size_t>(s)] = on; }

    bool operator==(const Options &) const = default;
};

} // namespace engine
