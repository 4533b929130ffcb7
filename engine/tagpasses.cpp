#include "tagpasses.h"

#include "bytetext.h"
#include "occurrencepass.h"
#include "optionset.h"
#include "rules.h"

namespace engine {

namespace {

void runBuiltInPass(std::string &line, const TagPass &pass, const OptionSet &options)
{
    if (options.isOn(pass.flag))
        replaceEveryOccurrence(line, pass.find, pass.replacement ? pass.replacement : "");
}

// A row takes part when neither its mark nor its find text is blank; a blank replacement,
// spaces only included, deletes.
void runReplacementTable(std::string &line, const OptionSet &options)
{
    const std::size_t rows = options.replacementRowCount();
    for (std::size_t i = 0; i < rows; ++i) {
        const ReplacementRow row = options.replacementRow(i);
        if (isBlank(row.mark) || isBlank(row.find))
            continue;
        const std::string_view replacement =
            isBlank(row.replacement) ? std::string_view() : std::string_view(row.replacement);
        replaceEveryOccurrence(line, searchForm(row.find), replacement);
    }
}

} // namespace

void applyTagPasses(std::string &line, const OptionSet &options)
{
    for (std::size_t i = 0; i < kTablePassIndex; ++i)
        runBuiltInPass(line, kTagPasses[i], options);
    runReplacementTable(line, options);
    if (options.isOn(Switch::BS))
        trimLeft(line);
    for (std::size_t i = kTablePassIndex; i < kTagPasses.size(); ++i)
        runBuiltInPass(line, kTagPasses[i], options);
}

} // namespace engine
