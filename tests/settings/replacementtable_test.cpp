/*
 * Checks how replacement rows are turned into one text value and back, first as plain conversions
 * and then through a settings file. A row is stored as three pieces, mark, find and replacement,
 * each ended by "|", with nothing extra between rows. The parser also accepts values that stop
 * early and fills the cells it did not reach with empty text. The store tests confirm that loading
 * and saving use the same format under the table's key, for long values too.
 */
#include "settings/replacementtable.h"

#include "settings/settingskeys.h"
#include "settings/settingsstore.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ReplacementRow. It makes a failed comparison show the three cells.
void PrintTo(const ReplacementRow &row, std::ostream *out)
{
    *out << "{mark \"" << row.mark << "\", find \"" << row.find << "\", replacement \""
         << row.replacement << "\"}";
}
} // namespace engine

namespace settings {
namespace {

using engine::ReplacementRow;
using Rows = std::vector<ReplacementRow>;

// Three empty cells: what a missing or empty table loads as.
const ReplacementRow kEmptyRow{};

TEST(ParseReplacementTable, fillsCellsPieceByPieceAndStartsARowEveryFourthPiece)
{
    struct Case
    {
        const char *name;
        std::string stored;
        Rows rows;
    };
    // In "x|a|b|c" the first three pieces fill row one, and the unended rest "c" becomes the mark
    // of row two. In "x|a|b|" nothing follows the last "|", so no second row starts.
    const Case cases[] = {
        {"nominal: the default is one empty row", "|||", {kEmptyRow}},
        {"nominal: one row", "x|a|b|", {{"x", "a", "b"}}},
        {"nominal: second row with empty mark and replacement",
         "x|a|b||c||",
         {{"x", "a", "b"}, {"", "c", ""}}},
        {"nominal: two empty rows", "||||||", {kEmptyRow, kEmptyRow}},
        {"nominal: cell bytes kept, blanks and high bytes included",
         " x |\xdf\xe0|  |\xff|a b|\t|",
         {{" x ", "\xdf\xe0", "  "}, {"\xff", "a b", "\t"}}},
        {"partial row: 3n + 1 pieces", "x|a|b|c|", {{"x", "a", "b"}, {"c", "", ""}}},
        {"partial row: 3n + 2 pieces", "x|a|b|c|d|", {{"x", "a", "b"}, {"c", "d", ""}}},
        {"partial row: a single piece", "x|", {{"x", "", ""}}},
        {"early ending: empty value is one empty row", "", {kEmptyRow}},
        {"early ending: rest without | starts the next row",
         "x|a|b|c",
         {{"x", "a", "b"}, {"c", "", ""}}},
        {"early ending: rest without | fills the next cell", "x|a", {{"x", "a", ""}}},
        {"early ending: rest without | completes the row", "x|a|b", {{"x", "a", "b"}}},
        {"early ending: only a rest without |", "x", {{"x", "", ""}}},
        {"early ending: rest after two rows",
         "x|a|b|y|c|d|z",
         {{"x", "a", "b"}, {"y", "c", "d"}, {"z", "", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseReplacementTable(c.stored), c.rows);
    }
}

TEST(ParseReplacementTable, longStoredValueLoadsWhole)
{
    // 1500 bytes in all; the one row's find text runs far past byte 1023.
    const std::string find(1495, 'f');
    // The length is 2 for "x|", 1495 for the find text and 3 for "|r|", which makes 1500.
    const std::string stored = "x|" + find + "|r|";
    ASSERT_EQ(stored.size(), 1500u);
    EXPECT_EQ(parseReplacementTable(stored), (Rows{{"x", find, "r"}}));
}

TEST(FormatReplacementTable, writesThreePiecesPerRowInOrder)
{
    struct Case
    {
        const char *name;
        Rows rows;
        std::string stored;
    };
    // An empty list is written as "", yet parsing "" gives one empty row, so that case alone does
    // not come back as it was.
    const Case cases[] = {
        {"one empty row", {kEmptyRow}, "|||"},
        {"one row", {{"x", "a", "b"}}, "x|a|b|"},
        {"rows in order, empty cells as empty pieces",
         {{"x", "a", "b"}, {"", "c", ""}, {"m", "", "d"}},
         "x|a|b||c||m||d|"},
        {"no rows", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatReplacementTable(c.rows), c.stored);
    }
}

TEST(ReplacementTable, threeRowsRoundTripThroughNinePieces)
{
    const Rows rows = {{"x", "<strong>", "<b>"}, {"", "\xe0\xe1\xe2", ""}, {"1", " a ", "b c"}};
    const std::string stored = formatReplacementTable(rows);
    // Three rows of three cells, each cell ended by its own "|", make nine. None of the cells
    // holds a "|" itself, as that would count as the end of a piece.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '|'), 9);
    EXPECT_EQ(parseReplacementTable(stored), rows);
}

class ReplacementTableStoreTest : public ::testing::Test
{
protected:
    // The folder must be declared before the store: members are built in this order, and the
    // store's path comes from the folder.
    testsupport::ScratchFolder m_folder;
    SettingsStore m_store{m_folder.file("quorvel.ini")};
};

TEST_F(ReplacementTableStoreTest, missingOrEmptyStoredTableLoadsAsOneEmptyRow)
{
    // No file exists yet at this point; the second load below finds the key with an empty value.
    // Both must give the same single row.
    EXPECT_EQ(loadReplacementTable(m_store), Rows{kEmptyRow});
    testsupport::putFile(m_store.path(), "[Quorvel]\r\nTBreplace=\r\n");
    EXPECT_EQ(loadReplacementTable(m_store), Rows{kEmptyRow});
}

TEST_F(ReplacementTableStoreTest, savedTableIsStoredUnderItsKeyAndLoadsBackWhole)
{
    saveReplacementTable(m_store, {{"x", "a", "b"}});
    EXPECT_EQ(testsupport::fileBytes(m_store.path()), "[Quorvel]\r\nTBreplace=x|a|b|\r\n");

    Rows many;
    // Row i takes 19 bytes plus the digits of i, about 3200 bytes for 150 rows, well past the 1500
    // asserted below.
    for (int i = 0; i < 150; ++i)
        many.push_back({"x", "<font face=\"f" + std::to_string(i) + "\">", ""});
    saveReplacementTable(m_store, many);
    ASSERT_GT(m_store.readText(kReplacementTableKey, "").size(), 1500u);
    EXPECT_EQ(loadReplacementTable(m_store), many);
}

} // namespace
} // namespace settings
