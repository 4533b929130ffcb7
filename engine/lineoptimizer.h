#pragma once

#include "hazard.h"
#include "runrecord.h"

#include <string>
#include <string_view>

namespace engine {

struct LineRoom;
struct RunRules;
struct ScanState;
class TextMarks;

/// What a run does to a non-blank line it reaches with nothing left to join, `source`, with the
/// result appended to `line` (which must not hold `source`'s bytes; what it held before stays
/// as it is): the tag passes, the inline scan from `state` (which it updates) and the right
/// trim, with the table held within `room`: false, the result and state left unfinished, when
/// a row would make the line longer than it allows.
/// The hazards of the rules that act go to `hazards` when given. With protections on, the text
/// of <pre> and <textarea> blocks is kept byte for byte. What each rule did goes to `tally`.
/// When `source` lies in the text of `marks`, its tag passes ask them (applyTagPasses()).
bool optimizeLine(std::string_view source, std::string &line, ScanState &state,
                  const RunRules &rules, LineRoom &room, LineHazards *hazards = nullptr,
                  LineTally *tally = nullptr, TextMarks *marks = nullptr);

} // namespace engine
