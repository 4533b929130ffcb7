/*
 * Converts the replacement table between its one stored string and rows of three cells. Loading
 * reads the string and parses it; saving formats the rows and writes the string. Both directions
 * walk kColumns, so the order there is the file format: changing it would put the cells of
 * existing files in the wrong fields.
 */
#include "replacementtable.h"

#include "settingskeys.h"
#include "settingsstore.h"

#include <array>

namespace settings {

namespace {

using engine::ReplacementRow;

/// The cells of a row in their stored order.
constexpr std::array<std::string ReplacementRow::*, 3> kColumns = {
    &ReplacementRow::mark,
    &ReplacementRow::find,
    &ReplacementRow::replacement,
};

} // namespace

std::vector<ReplacementRow> parseReplacementTable(std::string_view stored)
{
    std::vector<ReplacementRow> rows(1);
    std::size_t column = 0;
    while (!stored.empty()) {
        // A row is opened only once another piece exists, so "a|b|c|" gives one row and no empty
        // second.
        if (column == kColumns.size()) {
            rows.emplace_back();
            column = 0;
        }
        const std::size_t bar = stored.find('|');
        rows.back().*kColumns[column] = std::string(stored.substr(0, bar));
        // With no bar left, bar + 1 would wrap to 0 and the loop would never end.
        stored.remove_prefix(bar == std::string_view::npos ? stored.size() : bar + 1);
        ++column;
    }
    return rows;
}

std::string formatReplacementTable(const std::vector<ReplacementRow> &rows)
{
    std::string stored;
    for (const ReplacementRow &row : rows) {
        for (const auto column : kColumns)
            stored.append(row.*column).append("|");
    }
    return stored;
}

std::vector<ReplacementRow> loadReplacementTable(const SettingsSource &store)
{
    return parseReplacementTable(store.readText(kReplacementTableKey, kReplacementTableDefault));
}

void saveReplacementTable(SettingsStore &store, const std::vector<ReplacementRow> &rows)
{
    store.writeText(kReplacementTableKey, formatReplacementTable(rows));
}

} // namespace settings
