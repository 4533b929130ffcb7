#pragma once

#include <string>

namespace engine {

struct RunRules;
struct ScanState;

/// What a run does to a non-blank line it reaches with nothing left to join: the tag passes,
/// the inline scan from `state` (which it updates) and the right trim.
void optimizeLine(std::string &line, ScanState &state, const RunRules &rules);

} // namespace engine
