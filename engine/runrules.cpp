#include "runrules.h"

#include "bytetext.h"
#include "rules.h"

namespace engine {

RunRules::RunRules(const OptionSet &options)
{
    for (std::size_t i = 0; i < kSwitchCount; ++i)
        switches[i] = options.isOn(static_cast<Switch>(i));
    for (std::size_t i = 0; i < kTagPasses.size(); ++i) {
        if (isOn(kTagPasses[i].flag))
            passMask |= 1u << i;
    }
    // A row takes part when neither its mark nor its find text is blank; a blank replacement,
    // spaces only included, deletes.
    const std::size_t count = options.replacementRowCount();
    for (std::size_t i = 0; i < count; ++i) {
        const ReplacementRow row = options.replacementRow(i);
        if (isBlank(row.mark) || isBlank(row.find))
            continue;
        rows.push_back({searchForm(row.find), isBlank(row.replacement) ? "" : row.replacement, i});
    }
}

} // namespace engine
