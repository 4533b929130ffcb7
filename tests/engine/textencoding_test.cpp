/*
 * Checks how the engine tells UTF-8 from Windows-1251, validates UTF-8 and converts Windows-1251
 * text. The expectations build on each other: utf8SequenceLength is pinned against a table of
 * boundary cases, a plain loop over it then serves as the reference for isValidUtf8, and that
 * result predicts detectEncoding. Random mixtures and texts longer than one check piece go through
 * the same reference loop. The last test ties encodingChangesOptions to what optionsForEncoding
 * really does to the replacement rows.
 */
#include "engine/tableencoding.h"
#include "engine/textencoding.h"
#include "tests/support/encodingcases.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace engine;
using testsupport::utf8;

TEST(TextEncoding, DecisionTable)
{
    for (const testsupport::EncodingCase &c : testsupport::encodingDecisionCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectEncoding(c.bytes), c.expected);
        // An Auto request has to give the same answer as detection itself.
        EXPECT_EQ(chooseEncoding(c.bytes, EncodingRequest::Auto), c.expected);
        // The cases hold when another line follows, as the suites that append one rely on.
        EXPECT_EQ(detectEncoding(c.bytes + "\r\n@@"), c.expected);
    }
}

TEST(TextEncoding, RequestedEncodingOverridesTheBytes)
{
    const std::string cp1251 = testsupport::kPriceListCp1251;
    const std::string unicode = utf8(u8"Прайс");
    EXPECT_EQ(chooseEncoding(cp1251, EncodingRequest::Utf8), TextEncoding::Utf8);
    // These bytes are valid UTF-8, so detection alone would not give Windows-1251; the request has
    // to win.
    EXPECT_EQ(chooseEncoding(unicode, EncodingRequest::Windows1251), TextEncoding::Windows1251);
    EXPECT_EQ(chooseEncoding(unicode, EncodingRequest::Utf8), TextEncoding::Utf8);
}

TEST(TextEncoding, SequenceLengthsAtTheLimitsOfWellFormedUtf8)
{
    struct Case
    {
        std::string bytes;
        std::size_t length;
    };
    // The NUL row is built with a count because a plain "\0" literal would become an empty string.
    const Case cases[] = {
        {"\x7F", 1},
        {std::string(1, '\0'), 1},
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xC1\xBF", 0}, // overlong
        {"\xC2\x7F", 0},
        {"\xC2\xC0", 0},
        {"\xE0\xA0\x80", 3},
        {"\xE0\x9F\xBF", 0}, // overlong
        {"\xED\x9F\xBF", 3},
        {"\xED\xA0\x80", 0}, // surrogate
        {"\xEF\xBF\xBF", 3},
        {"\xE2\x28\xA1", 0},
        {"\xE2\x82\x28", 0},
        {"\xF0\x90\x80\x80", 4},
        {"\xF0\x8F\xBF\xBF", 0}, // overlong
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xF4\x90\x80\x80", 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\x80", 0},
        {"\xE2\x82", 0}, // cut short
        {"\xF0\x9F\x99", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(utf8SequenceLength(c.bytes, 0), c.length);
        // Each row holds a single sequence, so the text is valid exactly when that sequence covers
        // it. A malformed row has length 0 but at least one byte, which makes the right side
        // false.
        EXPECT_EQ(isValidUtf8(c.bytes), c.length == c.bytes.size());
    }
    EXPECT_EQ(utf8CodePoint("\xC2\x80", 0, 2), U'\u0080');
    // Decoding starts at offset 1, past the "x": E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
    EXPECT_EQ(utf8CodePoint("x\xE2\x82\xAC", 1, 3), U'€');
    EXPECT_EQ(utf8CodePoint("\xF4\x8F\xBF\xBF", 0, 4), U'\U0010FFFF');
    EXPECT_EQ(utf8CodePoint("\xF0\x9F\x99\x82", 0, 4), U'🙂');
}

// The rule in its literal form: one well-formed sequence after another, byte by byte.
bool validSequenceBySequence(std::string_view bytes)
{
    // The header has no step because the advance depends on the sequence found; returning on
    // length 0 also keeps the loop from standing still.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

TEST(TextEncoding, VectorCheckAgreesWithTheSequenceRule)
{
    // Long ASCII runs, the vector check's case, beside characters and broken sequences at every
    // offset from a vector's start; some texts span many vectors.
    const std::string pieces[] = {
        "a",
        "<p class=x>",
        std::string(13, ' '),
        std::string(1, '\0'),
        "\x7F",
        utf8(u8"Ж"),
        utf8(u8"€"),
        utf8(u8"🙂"),
        "\x80",
        "\xD0",
        "\xE2\x82",
        "\xED\xA0\x80",
        "\xC0\xAF",
        "\xF4\x90\x80\x80",
        "\xFF",
    };
    // Indexes 0 to 7 end with the emoji, so a well-formed piece added to the list must go before
    // "\x80" and raise this number.
    constexpr std::size_t kWellFormed = 8; // the pieces before this are whole characters
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(9);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        // Every fourth round takes up to 199 pieces, the others up to 23; a count of 0 tests the
        // empty text.
        const int count = static_cast<int>(random() % (round % 4 == 0 ? 200 : 24));
        for (int i = 0; i < count; ++i) {
            // Mostly well-formed, so that many texts are valid as a whole.
            const std::size_t limit = random() % 16 == 0 ? std::size(pieces) : kWellFormed;
            bytes += pieces[random() % limit];
        }
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Validity is worked out from the joined bytes, not from the pieces drawn, since broken
        // pieces can complete each other: "\xD0" followed by "\x80" is a well-formed character.
        const bool valid = validSequenceBySequence(bytes);
        ASSERT_EQ(isValidUtf8(bytes), valid);
        // Pure ASCII is valid UTF-8 too, yet detection is expected to answer Windows-1251 for it.
        // The cast matters where char is signed, as 0x80 would otherwise compare as -128.
        const bool nonAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        ASSERT_EQ(detectEncoding(bytes),
                  valid && nonAscii ? TextEncoding::Utf8 : TextEncoding::Windows1251);
    }
}

TEST(TextEncoding, Windows1251BytesBecomeTheSameCharactersInUtf8)
{
    EXPECT_EQ(windows1251ToUtf8(testsupport::kPriceListCp1251), utf8(u8"Прайс-лист"));
    EXPECT_EQ(windows1251ToUtf8("\xC0\xDF\xE0\xFF\xA8\xB8"), utf8(u8"АЯаяЁё"));
    EXPECT_EQ(windows1251ToUtf8("\x88\x96\xB9\xA0\xAB\xBB"), utf8(u8"€–№\u00A0«»"));
    // The undefined byte keeps a character of its own.
    EXPECT_EQ(windows1251ToUtf8("\x98"), "\xC2\x98");
    const std::string ascii = "<p class=x> &nbsp;\t~\x7F";
    EXPECT_EQ(windows1251ToUtf8(ascii), ascii);
    EXPECT_EQ(windows1251ToUtf8(std::string(1, '\0')), std::string(1, '\0'));

    // Every byte gets a distinct character, each written as one well-formed sequence.
    std::string all;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256.
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const std::string converted = windows1251ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(converted));
    // The set drops duplicates, so a size of 256 means no two table entries share a character.
    std::set<char16_t> characters(kWindows1251Characters.begin(), kWindows1251Characters.end());
    EXPECT_EQ(characters.size(), 256u);
}

TEST(TextEncoding, ALargeTextCheckedInPiecesAgreesWhereverACutFalls)
{
    // Two pieces' worth of text, whole characters throughout or ASCII alone, with a character
    // or a broken sequence put at each place around the cut between the pieces.
    const std::string fragments[] = {
        utf8(u8"Ж"), utf8(u8"€"),    utf8(u8"🙂"), "\x80",     "\x80\x80\x80\x80",
        "\xE2\x82",  "\xF0\x9F\x99", "\xED\xA0\x80", "\xC0\xAF",
    };
    std::string characters;
    // The extra 100 bytes leave room for a fragment placed past the cut, and appending whole
    // groups keeps the base text valid.
    while (characters.size() < 2 * kUtf8CheckPieceBytes + 100)
        characters += utf8(u8"Жa€🙂b");
    const std::string ascii(characters.size(), 'a');
    for (const std::string &base : {ascii, characters}) {
        for (const std::string &fragment : fragments) {
            // The longest fragments have 4 bytes: at -6 they end before the cut, from -3 to -1
            // they straddle it, and from 0 they lie after it.
            for (int offset = -6; offset <= 6; ++offset) {
                std::string bytes = base;
                // Overwriting as many bytes as the fragment has keeps the cut in place. In the
                // multibyte base it may split neighbouring characters, so even a valid fragment
                // can leave the text invalid.
                bytes.replace(kUtf8CheckPieceBytes + offset, fragment.size(), fragment);
                SCOPED_TRACE(testing::PrintToString(fragment) + " at " + std::to_string(offset));
                ASSERT_EQ(isValidUtf8(bytes), validSequenceBySequence(bytes));
            }
        }
    }
}

TEST(TextEncoding, TheOptionsChangeWithTheEncodingOnlyForATableTextBeyondAscii)
{
    struct Case
    {
        const char *name;
        std::vector<ReplacementRow> rows;
        bool changes;
    };
    const Case cases[] = {
        {"no table", {}, false},
        {"an empty row", {ReplacementRow{}}, false},
        {"ASCII rows", {{"x", "Quorvel", "Q"}, {"", "<B>", "<b>"}}, false},
        {"a Cyrillic find text", {{"x", "a", "b"}, {"x", "\xCF\xF0\xE8", "b"}}, true},
        {"a Cyrillic replacement", {{"x", "a", "\xFF"}}, true},
        {"a Cyrillic mark alone", {{"\xCF", "a", "b"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.rows = c.rows;
        EXPECT_EQ(encodingChangesOptions(options), c.changes);
        // The prediction must match a real conversion: it is true exactly when converting for
        // UTF-8 yields different options.
        EXPECT_EQ(encodingChangesOptions(options),
                  optionsForEncoding(options, TextEncoding::Utf8) != options);
    }
}
