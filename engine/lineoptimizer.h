#pragma once

#include "bytetext.h"
#include "hazard.h"
#include "inlinescanner.h"
#include "runrecord.h"
#include "runrules.h"
#include "scanstate.h"
#include "tagpasses.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class TextMarks;

/// optimizeLine() with protections on: the pieces of the line outside <pre> and <textarea>
/// blocks are worked out one by one, each as a line of its own, and the blocks, tags included,
/// are kept byte for byte. The right trim acts only on a line that ends outside a block.
bool optimizeAroundBlocks(std::string_view source, std::string &line, ScanState &state,
                          const RunRules &rules, LineRoom &room, LineHazards *hazards,
                          LineTally *tally);

/// The right trim of a line whose end lies inside a preformatted block changes what it shows:
/// noted where the trailing blanks of `source`, the line as it came, began.
void noteTrimInBlock(std::string_view source, LineHazards &hazards);

/// Takes the blanks off the end of the line that is `line` from `start` on, noting them in
/// `tally` when given; returns how many it took.
[[gnu::always_inline]] inline std::size_t trimRightNoted(std::string &line, std::size_t start,
                                                         LineTally *tally)
{
    const std::size_t trimmed =
        trailingBlanks(std::string_view(line.data() + start, line.size() - start));
    if (trimmed == 0)
        return 0;
    line.resize(line.size() - trimmed);
    if (tally)
        tally->note(Rule::RightTrim, static_cast<std::int64_t>(trimmed));
    return trimmed;
}

/// What a run does to a non-blank line it reaches with nothing left to join, `source`, with the
/// result appended to `line` (which must not hold `source`'s bytes; what it held before stays
/// as it is): the tag passes, the inline scan from `state` (which it updates) and the right
/// trim, with the table held within `room`: false, the result and state left unfinished, when
/// a row would make the line longer than it allows.
/// The hazards of the rules that act go to `hazards` when given. With protections on, the text
/// of <pre> and <textarea> blocks is kept byte for byte. What each rule did goes to `tally`.
/// When `source` lies in the text of `marks`, its tag passes ask them (applyTagPasses()).
/// Every line of a run comes here: the common way is inline, so that it costs the run no
/// call of its own.
[[gnu::always_inline]] inline bool optimizeLine(std::string_view source, std::string &line,
                                                ScanState &state, const RunRules &rules,
                                                LineRoom &room, LineHazards *hazards = nullptr,
                                                LineTally *tally = nullptr,
                                                TextMarks *marks = nullptr)
{
    if (rules.protect)
        return optimizeAroundBlocks(source, line, state, rules, room, hazards, tally);
    const std::size_t start = line.size();
    if (!applyTagPasses(source, line, rules, room, true, tally, marks))
        return false;
    scanLine(line, start, state, rules, hazards, true, tally);
    if (trimRightNoted(line, start, tally) != 0 && hazards != nullptr && inPreformattedBlock(state))
        noteTrimInBlock(source, *hazards);
    return true;
}

} // namespace engine
