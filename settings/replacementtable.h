#pragma once

#include "engine/options.h"

#include <string>
#include <string_view>
#include <vector>

namespace settings {

class SettingsSource;
class SettingsStore;

/// The rows of a stored replacement table. Each piece up to a "|" fills the next cell (mark,
/// find text, replacement) and every fourth piece starts a new row, so 3n pieces give n rows
/// and 3n + 1 or 3n + 2 give n + 1 with the cells after the last piece empty. A rest without a
/// closing "|" is taken as the next cell. Always at least one row: "" and "|||" give one empty
/// row. Cell bytes are kept as stored.
std::vector<engine::ReplacementRow> parseReplacementTable(std::string_view stored);

/// The stored form of `rows`: mark, "|", find text, "|", replacement, "|" for each row in order.
/// Cells are written as they are, with no escape, so a cell holding "|" does not load back as
/// it was.
std::string formatReplacementTable(const std::vector<engine::ReplacementRow> &rows);

/// The table stored under kReplacementTableKey, read whole; "|||" (one empty row) when absent.
std::vector<engine::ReplacementRow> loadReplacementTable(const SettingsSource &store);

/// Stores `rows` under kReplacementTableKey; throws SettingsError as SettingsStore::writeText.
void saveReplacementTable(SettingsStore &store, const std::vector<engine::ReplacementRow> &rows);

} // namespace settings
