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
