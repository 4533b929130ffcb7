// The fast engine against the literal forms of its rules, on many generated lines and
// documents dense in the engine's literals.

#include "engine/bytetext.h"
#include "engine/inlinescanner.h"
#include "engine/memorydocument.h"
#include "engine/occurrencepass.h"
#include "engine/optimizationrun.h"
#include "engine/scanstate.h"
#include "engine/tagpasses.h"
#include "engine/textblocks.h"
#include "literal_oracle.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <random>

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

    PlainOptionSet options()
    {
        PlainOptionSet options;
        for (bool &on : options.switches)
            on = pick(2) == 0;
        options.rows.clear();
        const std::size_t rows = 1 + pick(3);
        for (std::size_t i = 0; i < rows; ++i)
            options.rows.push_back(kRows[pick(std::size(kRows))]);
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

} // namespace

TEST(OracleCompare, ScannerAgreesOnGeneratedLines)
{
    Generator generate(7);
    for (int round = 0; round < 30000; ++round) {
        const std::string input = generate.line();
        const PlainOptionSet options = generate.options();
        ScanState fastState = generate.state();
        ScanState literalState = fastState;
        std::string fast = input, literal = input;
        scanLine(fast, fastState, options);
        oracle::scanLine(literal, literalState, options);
        ASSERT_EQ(fast, literal) << "round " << round << " input [" << input << "]";
        ASSERT_TRUE(sameState(fastState, literalState))
            << "round " << round << " [" << input << "]";
    }
}

TEST(OracleCompare, TagPassesAgreeOnGeneratedLines)
{
    Generator generate(11);
    for (int round = 0; round < 30000; ++round) {
        const std::string input = generate.line();
        const PlainOptionSet options = generate.options();
        std::string fast = input, literal = input;
        applyTagPasses(fast, options);
        oracle::applyTagPasses(literal, options);
        ASSERT_EQ(fast, literal) << "round " << round << " input [" << input << "]";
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
        const std::size_t limit = generate.pick(40);
        std::string fast = line, literal = line;
        replaceEveryOccurrence(fast, find, replacement, limit);
        oracle::replaceEvery(literal, find, replacement, limit);
        ASSERT_EQ(fast, literal) << "line [" << line << "] find [" << find << "] replacement ["
                                 << replacement << "] limit " << limit;
    }
}

TEST(OracleCompare, RunAgreesOnGeneratedDocumentsInBothModes)
{
    Generator generate(17);
    for (int round = 0; round < 6000; ++round) {
        const std::string text = generate.document();
        const PlainOptionSet options = generate.options();

        MemoryDocument fast = MemoryDocument::fromText(text);
        ProgressRecorder host;
        const RunResult result = optimizationRun(fast, options, host.callback());

        const std::string before = joinBlocks(splitIntoBlocks(text));
        oracle::TextDocument literal(before);
        const oracle::RunResult expected = oracle::run(literal, options);

        ASSERT_EQ(fast.text(), literal.text()) << "round " << round << " text [" << text << "]";
        ASSERT_EQ(result.changed, literal.text() != before) << "round " << round;

        // Lines worked out ahead on several threads give the same result.
        MemoryDocument parallel = MemoryDocument::fromText(text);
        const RunResult parallelResult = optimizationRun(parallel, options, {}, RunTuning{0, 3});
        ASSERT_EQ(parallel.text(), literal.text()) << "parallel, round " << round;
        ASSERT_EQ(parallelResult.changed, result.changed) << "parallel, round " << round;
        ASSERT_EQ(host.steps.size(), expected.statusTexts.size()) << "round " << round;
        for (std::size_t i = 0; i < host.steps.size(); ++i) {
            const std::string &shown = expected.statusTexts[i];
            ASSERT_EQ(shown.substr(shown.size() - host.steps[i].size()), host.steps[i]);
        }
    }
}

TEST(OracleCompare, RunAgreesOnRandomBinaryDocuments)
{
    // Every byte value, the line-break bytes included, with every switch and a table row
    // made of such bytes.
    std::mt19937 random(23);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 200, '\0');
        for (char &c : text)
            c = static_cast<char>(random() % 4 == 0 ? "<>\" p!"[random() % 6] : random() % 256);
        PlainOptionSet options;
        for (bool &on : options.switches)
            on = random() % 3 != 0;
        options.rows = {{"x", std::string(1, static_cast<char>(random() % 256)),
                         std::string(random() % 3, 'q')}};

        MemoryDocument fast = MemoryDocument::fromText(text);
        const RunResult result = optimizationRun(fast, options, {}, RunTuning{0, 2});
        const std::string before = joinBlocks(splitIntoBlocks(text));
        oracle::TextDocument literal(before);
        oracle::run(literal, options);
        ASSERT_EQ(fast.text(), literal.text()) << "round " << round;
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
    for (int round = 0; round < 4; ++round) {
        const PlainOptionSet options = generate.options();
        MemoryDocument sequential = MemoryDocument::fromText(text);
        MemoryDocument parallel = MemoryDocument::fromText(text);
        ProgressRecorder sequentialHost, parallelHost;
        const RunResult one =
            optimizationRun(sequential, options, sequentialHost.callback(), RunTuning{SIZE_MAX, 1});
        const RunResult many =
            optimizationRun(parallel, options, parallelHost.callback(), RunTuning{0, 4});
        ASSERT_EQ(parallel.text(), sequential.text()) << "round " << round;
        ASSERT_EQ(parallelHost.steps, sequentialHost.steps) << "round " << round;
        ASSERT_EQ(many.lengthAfter, one.lengthAfter) << "round " << round;
        ASSERT_EQ(many.changed, one.changed) << "round " << round;
    }
}
