#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

/// Stops the process with `what` when `holds` is false: libFuzzer keeps the input as a crash,
/// and the replay test fails.
inline void check(bool holds, std::string_view what)
{
    if (holds)
        return;
    std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

} // namespace fuzz
