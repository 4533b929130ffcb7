// Tables that feed on their own output: every way of running them stops at the same line and
// row with TextTooLargeError instead of exhausting memory, and rows that end still finish.
#include "engine/flatrun.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/outputsink.h"
#include "engine/textblocks.h"
#include "engine/textlimit.h"
#include "engine/workpool.h"
#include "literal_oracle.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace engine;
using testsupport::optionsWith;

struct Stop
{
    std::int64_t line = 0;
    std::int64_t row = 0;
    bool outOfWork = false; // rather than out of room
    bool operator==(const Stop &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Stop &stop)
{
    return out << "line " << stop.line << ", row " << stop.row
               << (stop.outOfWork ? ", out of work" : ", too large");
}

template <typename Work> std::optional<Stop> stopOf(Work &&work)
{
    try {
        work();
    } catch (const TextTooLargeError &error) {
        return Stop{error.line(), error.row(), false};
    } catch (const PassOutOfWorkError &error) {
        return Stop{error.line(), error.row(), true};
    }
    return std::nullopt;
}

// The ways a document is run: the line list, serially and worked out ahead, and the flat
// buffer, serially and worked out ahead on a pool in small chunks.
enum class Path { Lines, LinesAhead, Flat, FlatAhead };
constexpr Path kPaths[] = {Path::Lines, Path::LinesAhead, Path::Flat, Path::FlatAhead};

const char *nameOf(Path path)
{
    switch (path) {
    case Path::Lines:
        return "lines";
    case Path::LinesAhead:
        return "lines worked out ahead";
    case Path::Flat:
        return "flat";
    case Path::FlatAhead:
        return "flat worked out ahead";
    }
    return "";
}

// `sizeLimit` 0 for the run's own.
std::optional<Stop> stopOnPath(Path path, const std::string &text, const Options &options,
                               std::string *output = nullptr, std::uint64_t sizeLimit = 0)
{
    static WorkPool noHelpers(0);
    static WorkPool pool(3);
    if (path == Path::Lines || path == Path::LinesAhead) {
        MemoryDocument document = MemoryDocument::fromText(text);
        const RunTuning tuning{path == Path::Lines ? SIZE_MAX : 0,
                               path == Path::Lines ? &noHelpers : &pool, sizeLimit};
        const auto stop = stopOf([&] { optimizationRun(document, options, {}, tuning); });
        if (output)
            *output = document.text();
        return stop;
    }
    StringSink sink;
    FlatRunTuning tuning;
    tuning.parallelFromBytes = path == Path::Flat ? SIZE_MAX : 0;
    tuning.pool = path == Path::Flat ? &noHelpers : &pool;
    tuning.chunkBytes = 64;
    tuning.sizeLimit = sizeLimit;
    const auto stop = stopOf([&] { flatOptimizationRun(text, options, sink, tuning); });
    if (output)
        *output = sink.text();
    return stop;
}

TEST(TextLimit, AJoinedLineThatDoublesStopsWithTheLineAndRow)
{
    // Every "x><p" line is joined to the one above, and "a" -> "aa" doubles the joined line.
    std::string text = "a<p\n";
    for (int i = 0; i < 26; ++i)
        text += "x><p\n";
    ASSERT_EQ(text.size(), 134u);
    // A blank row before it: the row is counted among all of the table's rows.
    const Options options = optionsWith({Switch::P}, {{"", "", ""}, {"x", "a", "aa"}});
    // The lines reach the limit within seconds: two paths, the live mode on one of them.
    for (const bool live : {false, true}) {
        Options mode = options;
        mode.set(Switch::Scroll, live);
        for (const Path path : {Path::Lines, Path::Flat}) {
            if (live && path == Path::Lines)
                continue;
            EXPECT_EQ(stopOnPath(path, text, mode), (Stop{27, 2}))
                << nameOf(path) << (live ? ", live" : "");
        }
    }
}

TEST(TextLimit, ARowThatKeepsReformingItsTextStopsOnceTheLinesReachTheLimit)
{
    // "ab" -> "bbaa" never ends on "abab": the first line grows 2 bytes a change until, with
    // the other 2,999 lines of 4 bytes, it would pass the limit of 64 * 12,000 + 64 MB.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "abab\r\n";
    const Options options = optionsWith({}, {{"x", "ab", "bbaa"}});
    for (const Path path : kPaths) {
        std::string output;
        EXPECT_EQ(stopOnPath(path, text, options, &output), (Stop{1, 1})) << nameOf(path);
        if (path == Path::Lines) {
            EXPECT_EQ(output, text) << "a working copy leaves the document as it was";
        }
    }
}

TEST(TextLimit, ARowEndsWhenItFitsTheLimitOrStopsTheRun)
{
    // "ab" -> "bba" on 17 "a" then "b" doubles the "b" for every "a": 131,071 changes, far
    // past the line's length plus 64 K, to a line of 131,089 bytes, within the limit.
    const std::string doubling = std::string(17, 'a') + "b\r\n";
    const std::string doubled = std::string(131072, 'b') + std::string(17, 'a') + "\r\n";
    // "ab" -> "bbaa" on "aab" never ends: it grows to the limit and stops there, on the line
    // and the row it was at.
    const Options regrowing = optionsWith({}, {{"", "", ""}, {"x", "ab", "bbaa"}});
    for (const Path path : kPaths) {
        std::string output;
        EXPECT_EQ(stopOnPath(path, doubling, optionsWith({}, {{"x", "ab", "bba"}}), &output),
                  std::nullopt)
            << nameOf(path);
        EXPECT_EQ(output, doubled) << nameOf(path);
        EXPECT_EQ(stopOnPath(path, "<p>\r\naab", regrowing), (Stop{2, 2})) << nameOf(path);
    }
}

TEST(TextLimit, GrowthWithinTheLimitIsNoError)
{
    // Each "a" becomes 64 of them: 64 times the input, under the limit's 64 MB of slack.
    const std::string text = std::string(1000, 'a') + "\r\n<p>a</p>\r\n";
    const Options options = optionsWith({}, {{"x", "a", std::string(64, 'a')}});
    oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
    oracle::run(literal, options);
    for (const Path path : kPaths) {
        std::string output;
        EXPECT_EQ(stopOnPath(path, text, options, &output), std::nullopt) << nameOf(path);
        EXPECT_EQ(output, literal.text()) << nameOf(path);
    }
}

TEST(TextLimit, ASortingRowFinishesOnEveryPath)
{
    // "ba" -> "ab" ends after 400 * 400 changes, far more than the line's length.
    const std::string text = std::string(400, 'b') + std::string(400, 'a') + "\r\n";
    const Options options = optionsWith({}, {{"x", "ba", "ab"}});
    const std::string expected = std::string(400, 'a') + std::string(400, 'b') + "\r\n";
    oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
    oracle::run(literal, options);
    EXPECT_EQ(literal.text(), expected);
    for (const Path path : kPaths) {
        std::string output;
        EXPECT_EQ(stopOnPath(path, text, options, &output), std::nullopt) << nameOf(path);
        EXPECT_EQ(output, expected) << nameOf(path);
    }
}

TEST(TextLimit, TheMessagesNameTheLineTheRowAndTheLimit)
{
    // A document whose lines hold 107 bytes, their breaks left out, stopped on its line 27 by
    // the table's first row.
    const TextTooLargeError error(27, 1, textSizeLimit(107));
    EXPECT_STREQ(error.what(),
                 "line 27, table row 1 would make the text larger than 67115712 bytes");
    EXPECT_STREQ(PassOutOfWorkError(3, 2).what(),
                 "line 3, table row 2 does not end within its work budget");
}

} // namespace

TEST(TextLimit, ALineOfAMegabyteIsHeldToTheLimitAsAShortOneIs)
{
    // A line of a megabyte, worked out apart from the output that then takes it, between two
    // short ones; "q" -> "qq" grows the three lines by 1, 17 and 1 bytes. The limit counts the
    // lines kept before the long one and those after it.
    std::string longLine;
    for (int block = 0; block < 17; ++block)
        longLine += std::string(65535, 'x') + 'q';
    const std::string text = "aq\r\n" + longLine + "\r\nq\r\n";
    const std::uint64_t lineBytes = 2 + longLine.size() + 1;
    const Options options = optionsWith({}, {{"x", "q", "qq"}});
    oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
    oracle::run(literal, options);
    const struct
    {
        std::uint64_t limit;
        std::optional<Stop> stop;
    } cases[] = {
        {lineBytes + 19, std::nullopt}, // every line fits
        {lineBytes + 18, Stop{3, 1}},   // the last line is a byte short
        {lineBytes + 17, Stop{2, 1}},   // the long line is
    };
    for (const auto &limit : cases) {
        for (const Path path : kPaths) {
            std::string output;
            EXPECT_EQ(stopOnPath(path, text, options, &output, limit.limit), limit.stop)
                << nameOf(path) << ", limit " << limit.limit;
            if (!limit.stop) {
                EXPECT_EQ(output, literal.text()) << nameOf(path);
            }
        }
    }
}
