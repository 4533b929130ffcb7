#pragma once

#include "options.h"
#include "stopbytes.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

/// The inline scanner's switches, read once for a run's lines.
struct ScanSwitches
{
    bool p = false, font = false, face = false, comment = false, quot = false, ja = false,
         protect = false;
};

/// The options of one run worked out once, in the form the line rules use: which built-in
/// passes are on, the table rows that take part with their find texts in search form, and the
/// scanner's switches.
struct RunRules
{
    struct Row
    {
        std::string find;        ///< search form, never blank
        std::string replacement; ///< empty: the occurrences are deleted
        std::size_t tableIndex;  ///< among the table's rows, those left out included
    };

    explicit RunRules(const Options &options);

    bool isOn(Switch s) const { return switches[static_cast<std::size_t>(s)]; }

    std::array<bool, kSwitchCount> switches{};
    unsigned passMask = 0; ///< bit i: kTagPasses[i] is on
    bool protect = false;  ///< Options::protect
    std::vector<Row> rows; ///< in table order
    ScanSwitches scan;     ///< the inline scanner's switches
    /// The classes at which the scanner's walk stops under those switches, by the walk's place:
    /// bit 0 of the index inside a script, bit 1 inside a script's body.
    std::array<StopChoice, 4> stops;
};

} // namespace engine
