// The fast engine against the literal forms of its rules, on many generated lines and
// documents dense in the engine's literals.

#include "engine/bytetext.h"
#include "engine/flatrun.h"
#include "engine/inlinescanner.h"
#include "engine/memorydocument.h"
#include "engine/occurrencepass.h"
#include "engine/optimizationrun.h"
#include "engine/outputsink.h"
#include "engine/scanstate.h"
#include "engine/tagpasses.h"
#include "engine/textblocks.h"
#include "engine/workpool.h"
#include "literal_oracle.h"
#include "tests/support/linerules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string_view>

using namespace engine;
using testsupport::ProgressRecorder;

namespace {

const char *const kTokens[] = {
    "<p>",
    "<P ",
    "<p",
    "</p>",
    "</P>",
    "<pre>",
    "</PRE>",
    "<textarea>",
    "</textarea ",
    "<font ",
    "<FONT>",
    "</font>",
    "face=",
    "FACE=\"",
    "\"",
    "\"\"",
    ">",
    "<",
    "<!--",
    "-->",
    "<!",
    "<script>",
    "<SCRIPT ",
    "</script>",
    "<style>",
    "</style",
    "width=\"",
    "WIDTH=\"",
    "height=\"",
    "align=\"",
    "size=\"",
    "target=\"",
    "cellspacing=\"",
    "CellSpacing=\"",
    "LEFTMARGIN=\"",
    "TopMargin=\"",
    "vSpace=\"",
    "&nbsp;",
    "&NBSP;",
    "<strong>",
    "</STRONG>",
    "<em>",
    "</em>",
    "<blockquote>",
    "</blockquote>",
    "</li>",
    "</LI>",
    " ",
    " ",
    "  ",
    "   ",
    "\t",
    "\xFF",
    "\xDF",
    "\\",
    "a",
    "b",
    "x",
    "=",
    "'",
    "\xC0",
    "\x01",
    "ab",
    "aab",
    // Pieces of the passes' texts, which a deletion between them may join into one.
    "&",
    "&nbs",
    "p;",
    "<str",
    "ong>",
    "em>",
    "</fo",
    "nt>",
};

// Rows of realistic shapes: shrinking, case-changing, self-containing, Cyrillic.
const ReplacementRow kRows[] = {
    {"x", "a", "b"},      {"x", "<b>", "<strong>"}, {"x", "ab", ""},       {" ", "a", "z"},
    {"x", " ", ""},       {"x", "<p", "<<pp"},      {"x", "nbsp", "NBSP"}, {"x", "\xDF", "\xFF"},
    {"yes", "aab", "ab"}, {"x", "\">", ">"},        {"x", "  ", "   "},    {"x", "", "q"},
};

class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    std::string line()
    {
        std::string text(pick(4) == 0 ? pick(4) : 0, ' ');
        const int tokens = static_cast<int>(pick(14));
        for (int i = 0; i < tokens; ++i)
            text += kTokens[pick(std::size(kTokens))];
        return text;
    }

    std::string document()
    {
        const char *breaks[] = {"\r\n", "\n", "\r", "\r\n"};
        std::string text;
        const int lines = static_cast<int>(pick(10));
        for (int i = 0; i < lines; ++i) {
            text += pick(5) == 0 ? std::string(pick(3), ' ') : line();
            text += breaks[pick(4)];
        }
        if (pick(2) == 0)
            text += line();
        return text;
    }

    // Many tokens with quiet text of any length between them, so that the walks' searches
    // run over whole vectors and stop anywhere in them.
    std::string longLine(std::size_t mostTokens = 120)
    {
        static constexpr std::string_view kQuiet = "abcdefghxyz,.\xE0\xE1\xDF";
        std::string text(pick(3) == 0 ? pick(40) : 0, ' ');
        const int tokens = static_cast<int>(pick(mostTokens));
        for (int i = 0; i < tokens; ++i) {
            for (std::size_t quiet = pick(4) == 0 ? pick(70) : 0; quiet > 0; --quiet)
                text += kQuiet[pick(kQuiet.size())];
            text += kTokens[pick(std::size(kTokens))];
        }
        return text;
    }

    Options options()
    {
        Options options;
        for (bool &on : options.switches)
            on = pick(2) == 0;
        options.rows.clear();
        const std::size_t rows = 1 + pick(3);
        for (std::size_t i = 0; i < rows; ++i)
            options.rows.push_back(kRows[pick(std::size(kRows))]);
        // Now and then no table, so that the passes after it go in the walk of those before.
        if (pick(4) == 0)
            options.rows.clear();
        return options;
    }

    ScanState state()
    {
        ScanState s;
        s.inScript = pick(3) == 0;
        s.inScriptBody = s.inScript && pick(2) == 0;
        s.inStyle = pick(4) == 0;
        return s;
    }

    std::size_t pick(std::size_t bound) { return m_random() % bound; }

private:
    std::mt19937 m_random;
};

bool sameState(const ScanState &a, const ScanState &b)
{
    return a.pendingTag == b.pendingTag && a.inScript == b.inScript &&
           a.inScriptBody == b.inScriptBody && a.inStyle == b.inStyle;
}

// A sink that counts what it is asked to do.
struct CountingSink : OutputSink
{
    StringSink held;
    std::size_t writes = 0;
    std::size_t restarts = 0;
    void write(std::string_view bytes) override
    {
        ++writes;
        held.write(bytes);
    }
    void restart() override
    {
        ++restarts;
        held.restart();
    }
};

struct FlatOutcome
{
    std::string text;
    FlatRunResult lengths;
    std::size_t writes = 0;
    std::size_t restarts = 0;
};

// The flat run of `text`, handed over in pieces of `pieceBytes`; with a pool, worked out ahead
// in chunks of `chunkBytes`.
FlatOutcome flatRun(std::string_view text, const Options &options, WorkPool *pool,
                    std::size_t chunkBytes, std::size_t pieceBytes)
{
    static WorkPool noHelpers(0);
    FlatRunTuning tuning;
    tuning.pool = pool ? pool : &noHelpers;
    tuning.parallelFromBytes = 0;
    tuning.chunkBytes = chunkBytes;
    // Now and then every line reached in the clear state is a point to take a chunk's rest
    // from, so that joins after such points reach back over them.
    tuning.syncSpacing = chunkBytes % 3 == 0 ? 1 : 1024;
    tuning.pieceBytes = pieceBytes;
    CountingSink sink;
    FlatOutcome outcome;
    outcome.lengths = flatOptimizationRun(text, options, sink, tuning);
    outcome.text = sink.held.text();
    outcome.writes = sink.writes;
    outcome.restarts = sink.restarts;
    return outcome;
}

// The switch without which a rule never acts; none for the space collapse, the right trim
// and the joins of pending tags.
std::optional<Switch> switchOf(Rule rule)
{
    static const std::optional<Switch> kSwitches[kRuleCount] = {
        Switch::StoB, Switch::StoB, Switch::EMtoI, Switch::EMtoI,  Switch::BQtoUL,  Switch::BQtoUL,
        Switch::Pe,   Switch::LIe,  Switch::NBSP,  Switch::FONT,   Switch::BS,      Switch::Ja,
        std::nullopt, Switch::P,    Switch::FONT,  Switch::FACE,   Switch::Comment, Switch::Quot,
        std::nullopt, Switch::ES,   std::nullopt,  Switch::Scroll,
    };
    return kSwitches[static_cast<std::size_t>(rule)];
}

// The record of a run from `before` to `after` (the measure) accounts for every byte, and
// holds nothing for a rule whose switch is off or a row the table does not have.
::testing::AssertionResult balanced(const RunRecord &record, std::uint64_t before,
                                    std::uint64_t after, const Options &options)
{
    const auto change = static_cast<std::int64_t>(before) - static_cast<std::int64_t>(after);
    if (record.bytesRemoved() != change)
        return ::testing::AssertionFailure()
               << "the rules' bytes add up to " << record.bytesRemoved() << ", the run removed "
               << change;
    for (std::size_t i = 0; i < kRuleCount; ++i) {
        const std::optional<Switch> on = switchOf(static_cast<Rule>(i));
        if (on && !options.isOn(*on) && record.rules[i] != RuleFigure{})
            return ::testing::AssertionFailure()
                   << ruleName(static_cast<Rule>(i)) << " acted with its switch off";
        if ((record.rules[i].count == 0) != (record.rules[i].bytes == 0) &&
            static_cast<Rule>(i) != Rule::PendingJoin)
            return ::testing::AssertionFailure()
                   << ruleName(static_cast<Rule>(i)) << " acted without changing a byte";
    }
    if (record.rows.size() > options.rows.size())
        return ::testing::AssertionFailure() << "figures for a row the table does not have";
    return ::testing::AssertionSuccess();
}

/// A document and options drawn from `random`.
struct BinaryCase
{
    std::string text;
    Options options;
};

/// Up to 200 bytes of every value, about a quarter of them from `marks`; each switch on two
/// times in three; one table row made of such bytes.
BinaryCase randomBinaryCase(std::mt19937 &random, std::string_view marks)
{
    BinaryCase drawn;
    drawn.text.assign(random() % 200, '\0');
    for (char &c : drawn.text)
        c = static_cast<char>(random() % 4 == 0 ? marks[random() % marks.size()] : random() % 256);
    for (bool &on : drawn.options.switches)
        on = random() % 3 != 0;
    drawn.options.rows = {
        {"x", std::string(1, static_cast<char>(random() % 256)), std::string(random() % 3, 'q')}};
    return drawn;
}

} // namespace

TEST(OracleCompare, ScannerAgreesOnGeneratedLines)
{
    Generator generate(7);
    for (int round = 0; round < 30000; ++round) {
        const std::string input = generate.line();
        const Options options = generate.options();
        ScanState fastState = generate.state();
        ScanState literalState = fastState;
        std::string fast = input, literal = input;
        ScanState atEndState = fastState;
        testsupport::scanLine(fast, fastState, options);
        oracle::scanLine(literal, literalState, options);
        ASSERT_EQ(fast, literal) << "round " << round << " input [" << input << "]";
        ASSERT_TRUE(sameState(fastState, literalState))
            << "round " << round << " [" << input << "]";
        // The same line worked out at the end of a buffer that holds other lines before it,
        // the last of them ending in bytes the walk would stop at: they stay as they are.
        const std::string before = generate.line() + "\r\n" + generate.line() + " <";
        std::string buffer = before + input;
        engine::scanLine(buffer, before.size(), atEndState, engine::RunRules(options));
        ASSERT_EQ(buffer, before + literal)
            << "at the end, round " << round << " [" << input << "]";
        ASSERT_TRUE(sameState(atEndState, literalState))
            << "at the end, round " << round << " [" << input << "]";
        // A line that begins with the last letters of a name, after a text that ends in its
        // first ones: the name is not the line's.
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSplitNames =
            {{{"cellspacin", "g=\""},
              {"topmargi", "n=\""},
              {"widt", "h=\"5"},
              {"FAC", "E=x"},
              {"vspac", "e=\"\" "},
              {"heigh", "t=\"1\">"}}};
        const auto &[first, rest] = kSplitNames[round % kSplitNames.size()];
        const std::string letters = generate.line() + "\r\n" + std::string(first);
        const std::string split = std::string(rest) + input;
        ScanState splitState = generate.state();
        ScanState splitLiteralState = splitState;
        std::string afterLetters = letters + split, alone = split;
        engine::scanLine(afterLetters, letters.size(), splitState, engine::RunRules(options));
        oracle::scanLine(alone, splitLiteralState, options);
        ASSERT_EQ(afterLetters, letters + alone)
            << "after letters, round " << round << " [" << split << "]";
        ASSERT_TRUE(sameState(splitState, splitLiteralState))
            << "after letters, round " << round << " [" << split << "]";
    }
}

TEST(OracleCompare, ScannerAgreesWhereStopsMeetTheEdgesOfItsWindows)
{
    // Two stops a few bytes apart, moved along a line byte by byte, so that each lands in the
    // first and last places of a window of the walk, past them, and on the line's last byte;
    // some rewrite the bytes ahead of the walk (an unquoted value's closing quote, which may
    // become a second blank) or grow the line (ya in a script body).
    const char *const stops[] = {
        "<p>",      "<FONT a>", " face=\"a\"", " width=\"1\" ", " Align=\"1\"x", "  ",
        "<!-- -->", "<script>", "</script>",   "<TEXTAREA>",    "</pre>",        "\xFF",
        ">",        "<",        "</t",         " size=\"a b\"", " size=\"a \"x", "e=\"1\""};
    Options everything;
    everything.switches.fill(true);
    everything.rows.clear();
    Options some = everything;
    some.set(Switch::P, false);
    some.set(Switch::Quot, false);
    some.set(Switch::Comment, false);
    for (int round = 0; round < 2; ++round) {
        const Options &options = round == 0 ? everything : some;
        for (std::size_t lead = 0; lead < 140; ++lead) {
            for (const char *first : stops) {
                for (const char *second : stops) {
                    for (const std::size_t gap : {0u, 1u, 3u}) {
                        const std::string input =
                            std::string(lead, 'x') + first + std::string(gap, 'y') + second;
                        for (const bool inScript : {false, true}) {
                            ScanState fastState;
                            fastState.inScript = fastState.inScriptBody = inScript;
                            ScanState literalState = fastState;
                            std::string fast = input, literal = input;
                            testsupport::scanLine(fast, fastState, options);
                            oracle::scanLine(literal, literalState, options);
                            ASSERT_EQ(fast, literal) << "input [" << input << "]";
                            ASSERT_TRUE(sameState(fastState, literalState))
                                << "input [" << input << "]";
                        }
                    }
                }
            }
        }
    }
}

TEST(OracleCompare, TagPassesAgreeOnGeneratedLines)
{
    Generator generate(11);
    for (int round = 0; round < 30000; ++round) {
        const std::string input = generate.line();
        const Options options = generate.options();
        std::string fast = input, literal = input;
        testsupport::applyTagPasses(fast, options);
        oracle::applyTagPasses(literal, options);
        ASSERT_EQ(fast, literal) << "round " << round << " input [" << input << "]";
        // The same appended to a buffer that holds other lines: they stay as they are.
        const std::string before = generate.line() + "\r\n<";
        std::string buffer = before;
        engine::LineRoom room;
        ASSERT_TRUE(engine::applyTagPasses(input, buffer, engine::RunRules(options), room));
        ASSERT_EQ(buffer, before + literal) << "appended, round " << round << " [" << input << "]";
    }
}

TEST(OracleCompare, ScannerAndTagPassesAgreeOnLongLines)
{
    Generator generate(13);
    for (int round = 0; round < 6000; ++round) {
        // Now and then a line of many of the passes' texts.
        const std::string input = generate.longLine(round % 50 == 0 ? 1000 : 120);
        const Options options = generate.options();
        ScanState fastState = generate.state();
        ScanState literalState = fastState;
        std::string fast = input, literal = input;
        testsupport::applyTagPasses(fast, options);
        oracle::applyTagPasses(literal, options);
        ASSERT_EQ(fast, literal) << "passes, round " << round << " input [" << input << "]";
        testsupport::scanLine(fast, fastState, options);
        oracle::scanLine(literal, literalState, options);
        ASSERT_EQ(fast, literal) << "scanner, round " << round << " input [" << input << "]";
        ASSERT_TRUE(sameState(fastState, literalState))
            << "round " << round << " [" << input << "]";
    }
}

TEST(OracleCompare, TagPassesAgreeOnLinesOfHundredsOfKilobytes)
{
    // A line of this size is given room for its result a part at a time: stretches without a
    // pass's text, longer than such a part, stand at its start, in its middle and at its end,
    // around stretches dense with texts; alone and appended to other lines.
    Generator generate(53);
    const std::string quiet(100'000, 'q');
    for (int round = 0; round < 24; ++round) {
        std::string input;
        for (int part = 0; part < 6; ++part) {
            if (generate.pick(2) == 0) {
                input += quiet.substr(0, generate.pick(quiet.size()));
                continue;
            }
            for (std::size_t size = generate.pick(100'000); input.size() < size;)
                input += generate.longLine(1000);
        }
        const Options options = generate.options();
        std::string fast = input, literal = input;
        testsupport::applyTagPasses(fast, options);
        oracle::applyTagPasses(literal, options);
        ASSERT_EQ(fast.size(), literal.size()) << "round " << round;
        ASSERT_TRUE(fast == literal) << "round " << round;
        const std::string before = generate.line() + "\r\n<";
        std::string buffer = before;
        engine::LineRoom room;
        ASSERT_TRUE(engine::applyTagPasses(input, buffer, engine::RunRules(options), room));
        ASSERT_TRUE(buffer == before + literal) << "appended, round " << round;
    }
}

TEST(OracleCompare, OccurrencePassAgreesWithTheRestartingSearch)
{
    Generator generate(13);
    const char *alphabet[] = {"a", "b", "A", "B", "ab", "ba"};
    auto word = [&](std::size_t maxLength) {
        std::string text;
        const std::size_t length = generate.pick(maxLength + 1);
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[generate.pick(std::size(alphabet))];
        return text;
    };
    for (int round = 0; round < 30000; ++round) {
        const std::string line = word(12);
        std::string find = searchForm(word(3));
        if (find.empty())
            find = "a";
        const std::string replacement = word(4);
        const std::size_t work = generate.pick(200);
        const std::size_t maxLineSize = line.size() + generate.pick(30);
        std::string fast = line, literal = line;
        const PassOutcome outcome =
            replaceEveryOccurrence(fast, find, replacement, PassLimits{work, maxLineSize});
        const oracle::PassEnd end =
            oracle::replaceEvery(literal, find, replacement, work, maxLineSize);
        ASSERT_EQ(fast, literal) << "line [" << line << "] find [" << find << "] replacement ["
                                 << replacement << "] work " << work << " max " << maxLineSize;
        ASSERT_EQ(outcome.tooLarge, end == oracle::PassEnd::TooLarge)
            << "line [" << line << "] find [" << find << "]";
        ASSERT_EQ(outcome.outOfWork, end == oracle::PassEnd::OutOfWork)
            << "line [" << line << "] find [" << find << "]";
    }
}

TEST(OracleCompare, RunAgreesOnGeneratedDocumentsInBothModes)
{
    Generator generate(17);
    for (int round = 0; round < 6000; ++round) {
        const std::string text = generate.document();
        const Options options = generate.options();

        MemoryDocument fast = MemoryDocument::fromText(text);
        ProgressRecorder host;
        const RunResult result = optimizationRun(fast, options, host.callback());

        const std::string before = joinBlocks(splitIntoBlocks(text));
        oracle::TextDocument literal(before);
        const oracle::RunResult expected = oracle::run(literal, options);

        ASSERT_EQ(fast.text(), literal.text()) << "round " << round << " text [" << text << "]";
        ASSERT_EQ(result.changed, literal.text() != before) << "round " << round;
        ASSERT_TRUE(balanced(result.record, result.lengthBefore, result.lengthAfter, options))
            << "round " << round << " text [" << text << "]";

        // Lines worked out ahead on several threads give the same result.
        static WorkPool pool(2);
        MemoryDocument parallel = MemoryDocument::fromText(text);
        const RunResult parallelResult =
            optimizationRun(parallel, options, {}, RunTuning{0, &pool});
        ASSERT_EQ(parallel.text(), literal.text()) << "parallel, round " << round;
        ASSERT_EQ(parallelResult.changed, result.changed) << "parallel, round " << round;
        ASSERT_EQ(parallelResult.record, result.record) << "parallel, round " << round;
        ASSERT_EQ(host.steps, expected.steps) << "round " << round;
    }
}

TEST(OracleCompare, RunAgreesOnRandomBinaryDocuments)
{
    // Every byte value, the line-break bytes included, with every switch and a table row
    // made of such bytes.
    std::mt19937 random(23);
    WorkPool pool(1);
    for (int round = 0; round < 3000; ++round) {
        const auto [text, options] = randomBinaryCase(random, "<>\" p!");
        MemoryDocument fast = MemoryDocument::fromText(text);
        const RunResult result = optimizationRun(fast, options, {}, RunTuning{0, &pool});
        const std::string before = joinBlocks(splitIntoBlocks(text));
        oracle::TextDocument literal(before);
        oracle::run(literal, options);
        ASSERT_EQ(fast.text(), literal.text()) << "round " << round;
        ASSERT_TRUE(balanced(result.record, result.lengthBefore, result.lengthAfter, options))
            << "round " << round;
        ASSERT_EQ(result.changed, literal.text() != before) << "round " << round;
    }
}

TEST(OracleCompare, LinesWorkedOutAheadAgreeOnALongDocument)
{
    // Thousands of lines, so that several threads take chunks of them while the run goes on;
    // scripts, styles and tags broken over lines make the run fall back to its own work.
    Generator generate(29);
    std::string text;
    for (int i = 0; i < 6000; ++i)
        text += generate.line() + (i % 7 == 0 ? "\n" : "\r\n");
    WorkPool pool(3);
    for (int round = 0; round < 4; ++round) {
        const Options options = generate.options();
        MemoryDocument sequential = MemoryDocument::fromText(text);
        MemoryDocument parallel = MemoryDocument::fromText(text);
        ProgressRecorder sequentialHost, parallelHost;
        const RunResult one =
            optimizationRun(sequential, options, sequentialHost.callback(), RunTuning{SIZE_MAX});
        const RunResult many =
            optimizationRun(parallel, options, parallelHost.callback(), RunTuning{0, &pool});
        ASSERT_EQ(parallel.text(), sequential.text()) << "round " << round;
        ASSERT_EQ(parallelHost.steps, sequentialHost.steps) << "round " << round;
        ASSERT_EQ(many.lengthAfter, one.lengthAfter) << "round " << round;
        ASSERT_EQ(many.record, one.record) << "round " << round;
        ASSERT_TRUE(balanced(one.record, one.lengthBefore, one.lengthAfter, options));
        ASSERT_EQ(many.changed, one.changed) << "round " << round;
    }
}

TEST(OracleCompare, FlatRunAgreesOnGeneratedDocumentsInBothModes)
{
    // Handed over in pieces of a few bytes and worked out ahead in chunks of a few bytes, so
    // that joins of pending tags reach lines already handed over and cross chunk boundaries.
    Generator generate(31);
    WorkPool pool(3);
    for (int round = 0; round < 6000; ++round) {
        const std::string text = generate.document();
        const Options options = generate.options();
        oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
        const oracle::RunResult expected = oracle::run(literal, options);

        const std::size_t piece = 1 + generate.pick(48);
        const FlatOutcome serial = flatRun(text, options, nullptr, 1, piece);
        ASSERT_EQ(serial.text, literal.text()) << "round " << round << " text [" << text << "]";
        EXPECT_EQ(serial.lengths.lengthBefore, static_cast<std::uint64_t>(expected.before));
        ASSERT_EQ(serial.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after))
            << "round " << round << " text [" << text << "]";
        ASSERT_TRUE(balanced(serial.lengths.record, serial.lengths.lengthBefore,
                             serial.lengths.lengthAfter, options))
            << "round " << round << " text [" << text << "]";

        const FlatOutcome parallel = flatRun(text, options, &pool, 1 + generate.pick(40), piece);
        ASSERT_EQ(parallel.text, literal.text()) << "parallel, round " << round;
        ASSERT_EQ(parallel.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after));
        ASSERT_EQ(parallel.lengths.record, serial.lengths.record)
            << "parallel, round " << round << " text [" << text << "]";
    }
}

TEST(OracleCompare, FlatRunAgreesOnLongLinesAcrossTheBlocksOfItsWalk)
{
    // Lines of hundreds of tokens, so that a text of a few of them spans several of the blocks
    // in which a flat run reads its text for line breaks and the passes' beginnings, and pass
    // texts, breaks and joins fall on every side of a block's end; the last line often ends
    // the text without a break, right after a pass's text.
    Generator generate(47);
    WorkPool pool(2);
    const char *breaks[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const std::size_t lines = 1 + generate.pick(8);
        for (std::size_t i = 0; i < lines; ++i) {
            text += generate.pick(3) == 0 ? generate.line() : generate.longLine(400);
            text += breaks[generate.pick(std::size(breaks))];
        }
        if (generate.pick(2) == 0)
            text += generate.line() + kTokens[generate.pick(std::size(kTokens))];
        const Options options = generate.options();
        oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
        const oracle::RunResult expected = oracle::run(literal, options);
        const std::size_t piece = 1 + generate.pick(4096);
        const FlatOutcome serial = flatRun(text, options, nullptr, 1, piece);
        ASSERT_EQ(serial.text, literal.text()) << "round " << round << " text [" << text << "]";
        ASSERT_EQ(serial.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after))
            << "round " << round;
        ASSERT_TRUE(balanced(serial.lengths.record, serial.lengths.lengthBefore,
                             serial.lengths.lengthAfter, options))
            << "round " << round;
        const FlatOutcome parallel =
            flatRun(text, options, &pool, 256 + generate.pick(8192), piece);
        ASSERT_EQ(parallel.text, literal.text()) << "parallel, round " << round;
        ASSERT_EQ(parallel.lengths.record, serial.lengths.record) << "parallel, round " << round;
    }
}

TEST(OracleCompare, LiveRunsWithRowsThatBreakLinesAgree)
{
    // A line that a row gives a CR LF becomes several lines of the document in live mode, and
    // the run's later lines land by index among them.
    Generator generate(43);
    WorkPool pool(2);
    const ReplacementRow breaking[] = {
        {"x", "a", "\r\n"}, {"x", "p", "q\r\n\r\nz"}, {"x", "b", "\r"}};
    for (int round = 0; round < 3000; ++round) {
        const std::string text = generate.document();
        Options options = generate.options();
        options.set(Switch::Scroll, true);
        options.rows.insert(options.rows.begin() + generate.pick(options.rows.size() + 1),
                            breaking[generate.pick(std::size(breaking))]);
        oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
        const oracle::RunResult expected = oracle::run(literal, options);

        MemoryDocument lines = MemoryDocument::fromText(text);
        optimizationRun(lines, options);
        ASSERT_EQ(lines.text(), literal.text()) << "round " << round << " text [" << text << "]";
        const FlatOutcome flat = flatRun(text, options, &pool, 1 + generate.pick(40), 7);
        ASSERT_EQ(flat.text, literal.text()) << "flat, round " << round;
        ASSERT_EQ(flat.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after));
    }
}

TEST(OracleCompare, FlatRunAgreesOnRandomBinaryDocuments)
{
    std::mt19937 random(37);
    WorkPool pool(2);
    for (int round = 0; round < 3000; ++round) {
        const auto [text, options] = randomBinaryCase(random, "<>\" p!\r\n");
        oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
        const oracle::RunResult expected = oracle::run(literal, options);
        const FlatOutcome flat =
            flatRun(text, options, &pool, 1 + random() % 50, 1 + random() % 30);
        ASSERT_EQ(flat.text, literal.text()) << "round " << round;
        ASSERT_EQ(flat.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after));
        ASSERT_TRUE(balanced(flat.lengths.record, flat.lengths.lengthBefore,
                             flat.lengths.lengthAfter, options))
            << "round " << round;
    }
}

TEST(OracleCompare, FlatRunAgreesWithTheLineRunOnALongDocument)
{
    Generator generate(41);
    std::string text;
    for (int i = 0; i < 6000; ++i)
        text += generate.line() + (i % 7 == 0 ? "\n" : i % 11 == 0 ? "\r" : "\r\n");
    text += generate.line();
    WorkPool pool(4);
    for (int round = 0; round < 6; ++round) {
        Options options = generate.options();
        options.set(Switch::Scroll, round % 2 == 1);
        MemoryDocument lines = MemoryDocument::fromText(text);
        const std::uint64_t before = lines.wholeTextLength();
        const RunResult line = optimizationRun(lines, options, {}, RunTuning{SIZE_MAX});
        const FlatOutcome flat = flatRun(text, options, &pool, 1024, 4096);
        ASSERT_EQ(flat.text, lines.text()) << "round " << round;
        EXPECT_EQ(flat.lengths.record, line.record) << "round " << round;
        EXPECT_TRUE(balanced(line.record, line.lengthBefore, line.lengthAfter, options));
        EXPECT_EQ(flat.lengths.lengthBefore, before);
        EXPECT_EQ(flat.lengths.lengthAfter, lines.wholeTextLength());
    }
}

TEST(OracleCompare, FlatRunStartsAgainWhenAJoinReachesALineHandedOver)
{
    // Each continued tag empties the line it is joined to, so the next one reaches the line
    // before it, long handed over: "a" + "b" is deleted by the row, "<p" deletes to the end.
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "a" + std::to_string(i % 10) + "\r\n";
    for (int i = 0; i < 30; ++i)
        text += "a\r\n";
    text += "a<p\r\n";
    for (int i = 0; i < 40; ++i)
        text += "x>b<p\n";
    text += "x>tail";
    for (const bool live : {false, true}) {
        Options options = testsupport::optionsWith({Switch::P, Switch::ES}, {{"x", "ab", ""}});
        options.set(Switch::Scroll, live);
        oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
        const oracle::RunResult expected = oracle::run(literal, options);
        // Pieces large enough to hold every line: nothing was handed over.
        const FlatOutcome held = flatRun(text, options, nullptr, 1, 1 << 20);
        EXPECT_EQ(held.text, literal.text());
        EXPECT_EQ(held.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after));
        EXPECT_EQ(held.restarts, 0u);

        // Pieces of 5 bytes: the output starts again, holding it all.
        const FlatOutcome restarted = flatRun(text, options, nullptr, 1, 5);
        EXPECT_EQ(restarted.text, literal.text());
        EXPECT_EQ(restarted.lengths.record, held.lengths.record);
        EXPECT_TRUE(balanced(held.lengths.record, held.lengths.lengthBefore,
                             held.lengths.lengthAfter, options));
        EXPECT_EQ(held.lengths.record.rules[static_cast<std::size_t>(Rule::PendingJoin)].count,
                  41u);
        EXPECT_EQ(restarted.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after));
        EXPECT_EQ(restarted.restarts, 1u);
        EXPECT_GT(restarted.writes, 1u);
    }
}

TEST(OracleCompare, FlatRunStartsAgainAtItsOwnPieceSize)
{
    // A megabyte of lines above the joins of the last test: at the run's own piece size the
    // joins reach lines already handed over, on one thread and worked out ahead alike.
    std::string text;
    for (int i = 0; i < 262130; ++i)
        text += "zz\r\n";
    for (int i = 0; i < 30; ++i)
        text += "a\r\n";
    text += "a<p\r\n";
    for (int i = 0; i < 40; ++i)
        text += "x>b<p\r\n";
    text += "x>tail\r\n";
    const Options options = testsupport::optionsWith({Switch::P, Switch::ES}, {{"x", "ab", ""}});
    MemoryDocument lines = MemoryDocument::fromText(text);
    optimizationRun(lines, options, {}, RunTuning{SIZE_MAX});
    static WorkPool noHelpers(0);
    WorkPool pool(3);
    for (WorkPool *on : {&noHelpers, &pool}) {
        FlatRunTuning tuning;
        tuning.pool = on;
        CountingSink sink;
        flatOptimizationRun(text, options, sink, tuning);
        EXPECT_EQ(sink.held.text(), lines.text());
        EXPECT_EQ(sink.restarts, 1u);
    }
}

TEST(OracleCompare, FlatRunTakesAChunkWorkedOutAheadOnlyFromWhereItAgrees)
{
    // The second chunk begins inside a script, which the work ahead could not know: the run
    // takes its first lines itself and the rest from the first line both reach in the clear
    // state, unless a join after that line reaches back over it (here "<p" empties its line
    // and "x>b" is joined to the script's end).
    const std::string script = "<script>" + std::string(21, ' ') + "\n";
    const std::string rests[] = {"var a;\n</script>\n<p\nx>b\nend\n",
                                 "var a;\n</script>\n<p\ny\nx>b\nend\n"};
    WorkPool pool(2);
    for (const std::string &rest : rests) {
        const std::string text = script + rest;
        const Options options = testsupport::optionsWith({Switch::P, Switch::ES}, {});
        oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
        oracle::run(literal, options);
        for (int round = 0; round < 20; ++round) {
            // Chunks of 30 bytes, and every line reached in the clear state a sync point.
            const FlatOutcome flat = flatRun(text, options, &pool, script.size(), 64);
            ASSERT_EQ(flat.text, literal.text()) << rest;
        }
    }
}

TEST(OracleCompare, FlatRunKeepsLinesThatARowBreaks)
{
    // A replacement holding a line break: what the run took for one line stays one line when
    // a join takes it back, whether it was handed over meanwhile (the run then starts again)
    // or not.
    const std::string text = "kaz\r\ny<p\r\nx>w<p\r\nx>q\r\nlast\r\n";
    const Options options =
        testsupport::optionsWith({Switch::P, Switch::ES}, {{"x", "a", "\r\n-"}, {"x", "yw", ""}});
    MemoryDocument lines = MemoryDocument::fromText(text);
    const RunResult line = optimizationRun(lines, options);
    EXPECT_EQ(lines.text(), "k\r\n-zq\r\nl\r\n-st\r\n");
    EXPECT_TRUE(balanced(line.record, line.lengthBefore, line.lengthAfter, options));
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{1} << 20}) {
        const FlatOutcome flat = flatRun(text, options, nullptr, 1, pieceBytes);
        EXPECT_EQ(flat.text, lines.text()) << pieceBytes;
        EXPECT_EQ(flat.lengths.record, line.record) << pieceBytes;
    }
}

TEST(OracleCompare, FlatRunAgreesOnLinesOfAMegabyteAndMore)
{
    // A line of a megabyte and more is worked out in room of its own, whose bytes the output
    // takes: among short lines; before a line that continues a tag it left open, which joins
    // it; and as the text's last line, with and without a break.
    Generator generate(53);
    WorkPool pool(2);
    // Tokens a few kilobytes apart, in bytes that no rule or row acts on, as the literal form
    // walks and copies the whole line for each change it makes.
    static constexpr std::string_view kInert = "cdefghxyz,.\xE0\xE1";
    const auto megabyteLine = [&generate] {
        std::string line;
        const std::size_t size = (std::size_t{1} << 20) + generate.pick(std::size_t{1} << 18);
        while (line.size() < size) {
            for (std::size_t inert = 4096 + generate.pick(8192); inert > 0; --inert)
                line += kInert[generate.pick(kInert.size())];
            line += generate.longLine(4);
        }
        return line;
    };
    for (int round = 0; round < 4; ++round) {
        std::string text = generate.line() + "\r\n" + megabyteLine() + "<font\r\nsize=2>";
        text += generate.line() + "\r\n" + generate.line() + "\n" + megabyteLine();
        if (round % 2 == 0)
            text += "\r\n";
        const Options options = generate.options();
        oracle::TextDocument literal(joinBlocks(splitIntoBlocks(text)));
        const oracle::RunResult expected = oracle::run(literal, options);
        const FlatOutcome serial = flatRun(text, options, nullptr, 1, std::size_t{1} << 20);
        ASSERT_EQ(serial.text, literal.text()) << "round " << round;
        ASSERT_EQ(serial.lengths.lengthAfter, static_cast<std::uint64_t>(expected.after))
            << "round " << round;
        ASSERT_TRUE(balanced(serial.lengths.record, serial.lengths.lengthBefore,
                             serial.lengths.lengthAfter, options))
            << "round " << round;
        const FlatOutcome parallel = flatRun(text, options, &pool, 1 << 16, std::size_t{1} << 20);
        ASSERT_EQ(parallel.text, literal.text()) << "parallel, round " << round;
        ASSERT_EQ(parallel.lengths.record, serial.lengths.record) << "parallel, round " << round;
        // The hazards and the line map as the line run, which keeps each line apart, finds them.
        MemoryDocument lines = MemoryDocument::fromText(text);
        RunTuning lineTuning;
        lineTuning.lineMap = true;
        const RunResult line = optimizationRun(lines, options, {}, lineTuning);
        StringSink sink;
        FlatRunTuning tuning;
        tuning.lineMap = true;
        const FlatRunResult mapped = flatOptimizationRun(text, options, sink, tuning);
        ASSERT_EQ(sink.text(), literal.text()) << "mapped, round " << round;
        EXPECT_EQ(mapped.record, line.record) << "round " << round;
        EXPECT_EQ(mapped.hazards, line.hazards) << "round " << round;
    }
}
