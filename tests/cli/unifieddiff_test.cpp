// The unified diff of a file's change: hunks and their context, the file's own line ends, the
// headers patch reads.
#include "cli/unifieddiff.h"

#include <gtest/gtest.h>

namespace {

using cli::unifiedDiff;

TEST(UnifiedDiff, hunksShareTheirContextOrStandApart)
{
    struct Row
    {
        const char *intent;
        std::string before;
        std::string after;
        std::string hunks;
    };
    // In the @@ ranges a count of 1 is left out, and an empty side is written 0,0.
    const Row rows[] = {
        {"nominal: equal texts give nothing", "a\r\nb\r\n", "a\r\nb\r\n", ""},
        {"nominal: one line of several", "1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\nV\n6\n7\n8\n",
         "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+V\n 6\n 7\n 8\n"},
        {"changes six lines apart share a hunk", "1\n2\n3\n4\n5\n6\n7\n8\n",
         "X\n2\n3\n4\n5\n6\n7\nY\n", "@@ -1,8 +1,8 @@\n-1\n+X\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+Y\n"},
        {"changes seven lines apart do not", "1\n2\n3\n4\n5\n6\n7\n8\n9\n",
         "X\n2\n3\n4\n5\n6\n7\n8\nY\n",
         "@@ -1,4 +1,4 @@\n-1\n+X\n 2\n 3\n 4\n@@ -6,4 +6,4 @@\n 6\n 7\n 8\n-9\n+Y\n"},
        {"lines removed and added", "a\nb\nc\n", "a\nc\nd\n", "@@ -1,3 +1,3 @@\n a\n-b\n c\n+d\n"},
        {"line ends are the lines' own bytes", "a\nb\n", "a\r\nb\r\n",
         "@@ -1,2 +1,2 @@\n-a\n-b\n+a\r\n+b\r\n"},
        {"a lone CR is no line end", "a\rb\n", "a\rc\n", "@@ -1 +1 @@\n-a\rb\n+a\rc\n"},
        {"early endings: a last line without its LF", "a\nb", "a\nb\n",
         "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        {"early endings: from nothing", "", "x\r\n", "@@ -0,0 +1 @@\n+x\r\n"},
        {"early endings: to nothing", "x", "", "@@ -1 +0,0 @@\n-x\n\\ No newline at end of file\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.intent);
        const std::string diff = unifiedDiff(row.before, row.after, "p.htm", false);
        // Equal texts give an empty string, without even the two header lines.
        EXPECT_EQ(diff, row.hunks.empty() ? "" : "--- a/p.htm\n+++ b/p.htm\n" + row.hunks);
    }
}

// A space in the name adds a tab after it. A tab, quote, backslash, line break or other control
// byte puts the whole name in quotes, a/ or b/ included, with escapes; the byte 0x1B becomes \033.
TEST(UnifiedDiff, pathsThatPatchWouldSplitAreMarked)
{
    struct Row
    {
        std::string path;
        std::string headers;
    };
    const Row rows[] = {
        {"site/a.htm", "--- a/site/a.htm\n+++ b/site/a.htm\n"},
        {"my page.htm", "--- a/my page.htm\t\n+++ b/my page.htm\t\n"},
        {"tab\there\\\"q\".htm",
         "--- \"a/tab\\there\\\\\\\"q\\\".htm\"\n+++ \"b/tab\\there\\\\\\\"q\\\".htm\"\n"},
        {"line\nend\x1b.htm", "--- \"a/line\\nend\\033.htm\"\n+++ \"b/line\\nend\\033.htm\"\n"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(unifiedDiff("a\n", "b\n", row.path, false),
                  row.headers + "@@ -1 +1 @@\n-a\n+b\n");
}

TEST(UnifiedDiff, aHugeChangeEndsAsOneHunkInBoundedTime)
{
    // Every line changed and none in common: the search gives up and the rest is one change.
    std::string before;
    std::string after;
    for (int i = 0; i < 200000; ++i) {
        before += "line " + std::to_string(i) + "\n";
        // The added CR alone makes each line differ from its partner, as line ends count as part
        // of a line.
        after += "line " + std::to_string(i) + "\r\n";
    }
    const std::string diff = unifiedDiff(before, after, "big.htm", false);
    EXPECT_TRUE(
        diff.starts_with("--- a/big.htm\n+++ b/big.htm\n@@ -1,200000 +1,200000 @@\n-line 0\n"))
        << diff.substr(0, 100);
    EXPECT_EQ(diff.size(), 28 + 26 + (before.size() + 200000) + (after.size() + 200000));
}

} // namespace
