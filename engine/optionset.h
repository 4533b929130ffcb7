#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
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

/// The live option state that a run reads at the moment it needs a value.
class OptionSet
{
public:
    virtual ~OptionSet() = default;

    virtual bool isOn(Switch s) const = 0;

    /// Number of data rows of the replacement table; at least one in the dialog.
    virtual std::size_t replacementRowCount() const = 0;

    /// One data row, texts exactly as held (Windows-1251 bytes).
    virtual ReplacementRow replacementRow(std::size_t index) const = 0;
};

/// A plain option set for the command line and the tests.
struct PlainOptionSet : OptionSet
{
    std::array<bool, kSwitchCount> switches{};
    std::vector<ReplacementRow> rows{ReplacementRow{}};

    bool isOn(Switch s) const override { return switches[static_cast<std::size_t>(s)]; }
    void set(Switch s, bool on) { switches[static_cast<std::size_t>(s)] = on; }
    std::size_t replacementRowCount() const override { return rows.size(); }
    ReplacementRow replacementRow(std::size_t index) const override { return rows.at(index); }
};

/// The options as they are now: the switches and the rows of the table.
PlainOptionSet snapshotOf(const OptionSet &options);

} // namespace engine
