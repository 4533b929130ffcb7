#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hazard.h"
#include "runrecord.h"

namespace engine {

struct RunRules;
struct ScanState;

/// Walks the line once from its first non-space character and rewrites it in place: tracks
/// script and style blocks in `state`, escapes the letter ya (byte 255) in script bodies,
/// collapses runs of spaces, deletes markup beginning with "<p" and "<font", face attributes
/// and "<!" markup outside scripts and styles, and drops the quotes around the values of the
/// layout attributes, each rule under its switch. Positions count from 1; the last character
/// is never the position of a visit. Tracks <pre> and <textarea> blocks too; the hazards of the
/// rules that act go to `hazards` when given. With protections on, the rules leave what a
/// hazard names as it is. A piece of a line that does not begin it (`lineStart` false) has no
/// leading spaces to pass over. The line is the bytes of `text` from `start` on: a line worked
/// out at the end of a buffer that holds the lines before it, which stay as they are.
void scanLine(std::string &text, std::size_t start, ScanState &state, const RunRules &rules,
              LineHazards *hazards = nullptr, bool lineStart = true, LineTally *tally = nullptr);

/// scanLine() of the whole of `line`.
inline void scanLine(std::string &line, ScanState &state, const RunRules &rules,
                     LineHazards *hazards = nullptr, bool lineStart = true,
                     LineTally *tally = nullptr)
{
    scanLine(line, 0, state, rules, hazards, lineStart, tally);
}

/// Characters to delete from the 1-based position `start` to end a tag there: through the
/// first '>' after `start` (the character at `start` is not examined), or through the line's
/// end when there is none, which sets state.pendingTag; a '>' found clears it.
std::size_t findTagEnd(std::string_view line, std::size_t start, ScanState &state);

/// The part of `line` after the '>' that ends a tag continued from the line above (a tag end
/// search from the line's first character, which it does not examine): what a join appends to
/// the line above. With `protect`, a '>' that is the line's first character ends the tag too:
/// pages that break their tags before the '>' (DocBook's output) would otherwise lose the text
/// up to the next '>', blocks and all.
inline std::string_view continuedTagRest(std::string_view line, ScanState &state,
                                         bool protect = false)
{
    const std::size_t start = protect ? 0 : 1;
    const std::size_t tagEnd = findTagEnd(line, start, state) + start - 1; // just past the '>'
    return line.substr(tagEnd < line.size() ? tagEnd : line.size());
}

/// Characters that a face attribute occupies from its 1-based position `start`: up to a space
/// or '>' outside double quotes, through the closing double quote, or to the line's end.
std::size_t findAttributeEnd(std::string_view line, std::size_t start);

} // namespace engine
