#include "runrules.h"

#include "bytetext.h"
#include "rules.h"

namespace engine {

RunRules::RunRules(const Options &options)
{
    switches = options.switches;
    protect = options.protect;
    for (std::size_t i = 0; i < kTagPasses.size(); ++i) {
        if (isOn(kTagPasses[i].flag))
            passMask |= 1u << i;
    }
    scan = {isOn(Switch::P),
            isOn(Switch::FONT),
            isOn(Switch::FACE),
            isOn(Switch::Comment),
            isOn(Switch::Quot),
            isOn(Switch::Ja),
            protect};
    const auto allIf = [](bool on) { return std::uint64_t{0} - std::uint64_t{on}; };
    for (std::size_t place = 0; place < stops.size(); ++place) {
        StopChoice &choice = stops[place];
        choice.pTag = allIf(scan.p);
        choice.fontTag = allIf(scan.font);
        choice.markup = allIf(scan.comment);
        choice.quotedValue = allIf(scan.quot);
        choice.faceValue = allIf(scan.face);
        // '>' ends a script tag inside a script only; ya is escaped in a script body only.
        choice.closing = allIf((place & 1) != 0);
        choice.ya = allIf(scan.ja && (place & 2) != 0);
    }
    // A row takes part when neither its mark nor its find text is blank; a blank replacement,
    // spaces only included, deletes.
    for (std::size_t i = 0; i < options.rows.size(); ++i) {
        const ReplacementRow &row = options.rows[i];
        if (isBlank(row.mark) || isBlank(row.find))
            continue;
        rows.push_back({searchForm(row.find), isBlank(row.replacement) ? "" : row.replacement, i});
    }
}

} // namespace engine
