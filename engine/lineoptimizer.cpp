#include "lineoptimizer.h"

#include "bytetext.h"
#include "inlinescanner.h"
#include "preformatted.h"
#include "runrules.h"
#include "scanstate.h"
#include "tagpasses.h"

#include <algorithm>

namespace engine {

namespace {

// Where the blanks at the end of `line` begin, 0-based.
std::size_t trailingBlanksStart(std::string_view line)
{
    return line.size() - trailingBlanks(line);
}

// The next opening tag of a block from `from` on, as the browser will see it after the run: a
// block tag within "<!" markup that the comment rule deletes as far as its first '>' goes with
// the markup, and opens no block.
std::size_t findRemainingBlockOpening(std::string_view line, std::size_t from,
                                      const RunRules &rules, PreformattedBlock &block)
{
    for (std::size_t at = from;;) {
        const std::size_t open = findBlockOpening(line, at, block);
        if (open == std::string_view::npos || !rules.isOn(Switch::Comment))
            return open;
        const std::size_t markup = line.rfind("<!", open);
        if (markup == std::string_view::npos || markup < from || line.find('>', markup) < open)
            return open;
        at = open + 1;
    }
}

} // namespace

void noteTrimInBlock(std::string_view source, LineHazards &hazards)
{
    hazards.push_back({HazardKind::PreformattedTrim, trailingBlanksStart(source) + 1});
}

// Out of the way of the common walk, which it would give a larger frame.
[[gnu::noinline]] bool optimizeAroundBlocks(std::string_view source, std::string &line,
                                            ScanState &state, const RunRules &rules, LineRoom &room,
                                            LineHazards *hazards, LineTally *tally)
{
    const std::size_t start = line.size();
    std::string piece;
    LineHazards pieceHazards;
    bool endsOutside = true;
    for (std::size_t at = 0; at < source.size();) {
        if (inPreformattedBlock(state)) {
            const PreformattedBlock block =
                state.inPre ? PreformattedBlock::Pre : PreformattedBlock::Textarea;
            const std::size_t end = findBlockEnd(source, at, block);
            if (end == std::string_view::npos) {
                line.append(source.substr(at));
                endsOutside = false;
                break;
            }
            line.append(source.substr(at, end - at));
            state.inPre = state.inTextarea = false;
            at = end;
            continue;
        }
        PreformattedBlock opening = PreformattedBlock::None;
        const std::size_t open = findRemainingBlockOpening(source, at, rules, opening);
        const std::size_t pieceEnd = open == std::string_view::npos ? source.size() : open;
        const std::string_view pieceSource = source.substr(at, pieceEnd - at);
        LineRoom pieceRoom;
        const std::size_t others = source.size() - pieceSource.size();
        pieceRoom.maxSize = room.maxSize > others ? room.maxSize - others : 0;
        piece.clear();
        if (!applyTagPasses(pieceSource, piece, rules, pieceRoom, at == 0, tally)) {
            room.stoppedRow = pieceRoom.stoppedRow;
            room.outOfWork = pieceRoom.outOfWork;
            return false;
        }
        room.peak = std::max(room.peak, pieceRoom.peak + others);
        pieceHazards.clear();
        scanLine(piece, state, rules, hazards ? &pieceHazards : nullptr, at == 0, tally);
        for (LineHazard h : pieceHazards)
            hazards->push_back({h.kind, h.column + at});
        line += piece;
        if (open == std::string_view::npos)
            break;
        // A tag cut short before a block does not run on into the block.
        state.pendingTag = state.pendingComment = false;
        state.inPre = opening == PreformattedBlock::Pre;
        state.inTextarea = opening == PreformattedBlock::Textarea;
        at = open;
    }
    if (endsOutside)
        trimRightNoted(line, start, tally);
    return true;
}

} // namespace engine
