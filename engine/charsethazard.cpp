/*
 * Joins the top of a document into one text, and turns a foreign charset declaration found in such
 * a text into a hazard whose line and column count from 1.
 */
#include "charsethazard.h"

#include "documentlines.h"
#include "linebreaks.h"
#include "textencoding.h"

#include <algorithm>
#include <optional>
#include <string>

namespace engine {

std::string documentHead(const DocumentLines &document)
{
    std::string head;
    const int count = document.count();
    // The size is tested before a line is added, so the last line goes in whole.
    for (int index = 0; index < count && head.size() <= kDeclarationWindow; ++index) {
        if (index > 0)
            head += "\r\n";
        head += document.line(index);
    }
    return head;
}

void addForeignCharsetHazard(std::vector<Hazard> &hazards, std::string_view head)
{
    const std::optional<CharsetDeclaration> foreign = foreignCharsetDeclaration(head);
    if (!foreign)
        return;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    // Stops at the line holding the offset: a line starting at byte 40 with the label at 45 gives
    // column 6.
    for (LineSpan span = lineAt(head, 0); span.next <= foreign->offset && span.next < head.size();
         span = lineAt(head, span.next)) {
        ++line;
        lineStart = span.next;
    }
    const Hazard hazard{HazardKind::ForeignCharset, line, foreign->offset - lineStart + 1};
    // Hazards already on the same line stay ahead of the new one.
    const auto later = std::find_if(hazards.begin(), hazards.end(),
                                    [line](const Hazard &h) { return h.line > line; });
    hazards.insert(later, hazard);
}

} // namespace engine
