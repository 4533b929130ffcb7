// The editor's codecs: Windows-1251 as Qt's own converter has it, and UTF-8 that keeps every
// byte, well-formed or not, and keeps each line one editor block.
#include "platform/blockcodec.h"
#include "platform/cp1251codec.h"
#include "platform/textcodec.h"
#include "platform/utf8codec.h"
#include "tests/support/encodingcases.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

using engine::TextEncoding;
using testsupport::utf8;

// Checks that bytes survive the way into a QString and back in both encodings. The first tests
// take single bytes and short strings; a byte that UTF-8 decoding cannot accept is held as one
// character from U+DC80 to U+DCFF, so that encoding can give it back. The last test does the same
// for lists of blocks joined by a separator. Random inputs use fixed seeds, so a failure repeats
// on the next run.
TEST(TextCodec, Windows1251MatchesQtsConverterOnEveryByte)
{
    // Windows-1251 has one byte to a character, so the decoder carries nothing from one call to
    // the next and can serve the whole loop.
    QStringDecoder decoder("windows-1251");
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const QString expected = decoder.decode(QByteArrayView(&c, 1));
        const QString decoded = platform::decodeCp1251(std::string_view(&c, 1));
        // Qt leaves the undefined byte 0x98 to U+0098 as well.
        EXPECT_EQ(decoded, expected) << "byte " << byte;
        // This also shows that no two bytes share a character: if they did, one of them would come
        // back as the other.
        EXPECT_EQ(platform::encodeCp1251(decoded), std::string(1, c)) << "byte " << byte;
    }
}

TEST(TextCodec, WellFormedUtf8BecomesItsCharacters)
{
    const std::string bytes = utf8(u8"Прайс-лист € 🙂 \u00A0\u2028\uFEFF\U0010FFFF");
    const QString text = platform::decodeUtf8(bytes);
    EXPECT_EQ(text, QStringLiteral("Прайс-лист € 🙂 \u00A0\u2028\uFEFF\U0010FFFF"));
    EXPECT_EQ(platform::encodeUtf8(text), bytes);
    // The length is in UTF-8 bytes, not in QChars: 🙂 is two QChars but four bytes.
    EXPECT_EQ(platform::utf8Length(text), bytes.size());
    EXPECT_EQ(platform::encodeText(TextEncoding::Utf8, QStringLiteral("Я€🙂")),
              utf8(u8"Я€🙂"));
}

TEST(TextCodec, Utf8KeepsEveryByteAndEveryBlock)
{
    // Each byte left undecoded counts once. U+2029 is E2 80 A9, hence 3; U+FDD0 and U+FDD1 take
    // three bytes each, hence 6, while U+FDD2 is decoded as a character and adds none. In the cut
    // sequence Ж is decoded and only E2 82 is left over.
    const struct
    {
        const char *name;
        std::string bytes;
        int standIns; // bytes held as stand-in characters
    } cases[] = {
        {"nominal: ASCII", "<p>x</p>", 0},
        {"robustness: Windows-1251 text", testsupport::kPriceListCp1251, 9},
        {"robustness: overlong and surrogate forms", "\xC0\xAF\xED\xA0\x80", 5},
        {"robustness: stray continuation",
         "a\x80\xBF"
         "b",
         2},
        {"robustness: paragraph separator kept as bytes", utf8(u8"a\u2029b"), 3},
        {"robustness: frame noncharacters kept as bytes", utf8(u8"\uFDD0\uFDD1\uFDD2"), 6},
        {"early endings: sequence cut short", utf8(u8"Ж") + "\xE2\x82", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = platform::decodeUtf8(c.bytes);
        EXPECT_EQ(platform::encodeUtf8(text), c.bytes);
        EXPECT_EQ(platform::utf8Length(text), c.bytes.size());
        int standIns = 0;
        for (const QChar ch : text) {
            // QTextDocument starts a new block at a line break or paragraph separator and marks
            // frames with U+FDD0 and U+FDD1, so none of them may come out of decoding these cases.
            EXPECT_FALSE(ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator ||
                         ch.unicode() == 0xFDD0 || ch.unicode() == 0xFDD1);
            // The comparison adds 1 for each match. No case has a character above U+FFFF, whose
            // low surrogate could fall in this range and be miscounted.
            standIns += ch.unicode() >= 0xDC80 && ch.unicode() <= 0xDCFF;
        }
        EXPECT_EQ(standIns, c.standIns);
    }

    // Random bytes, high ones mostly, come back unchanged.
    std::mt19937 random(91);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 12), '\0');
        for (char &b : bytes)
            b = static_cast<char>(random() % 3 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
        ASSERT_EQ(platform::encodeUtf8(platform::decodeUtf8(bytes)), bytes)
            << testing::PrintToString(bytes);
    }
}

TEST(TextCodec, LoneSurrogatesThatStandForNoByteBecomeQuestionMarks)
{
    const QString text = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDC00);
    EXPECT_EQ(platform::encodeUtf8(text), "a?b?");
    EXPECT_FALSE(platform::holdsInUtf8(QStringView(text).mid(1, 1)));
    EXPECT_TRUE(platform::holdsInUtf8(QStringView(u"\U0001F642")));
    // Alone this is a low surrogate too, but it stands for the byte E2, so it can be encoded.
    EXPECT_TRUE(platform::holdsInUtf8(QStringView(u"\xDCE2")));
    EXPECT_TRUE(platform::holdsCharacter(TextEncoding::Utf8, QStringView(u"\u4E2D")));
    EXPECT_FALSE(platform::holdsCharacter(TextEncoding::Windows1251, QStringView(u"\u4E2D")));
    EXPECT_TRUE(platform::holdsCharacter(TextEncoding::Windows1251, QStringView(u"\u20AC")));
}

// Long texts are encoded and decoded in parts; the blocks must come out whole and in order
// wherever the parts meet: at empty blocks, inside runs of separators, past a block longer
// than a part, with the text's first and last block empty or not.
TEST(TextCodec, BlocksOfLongTextsInParts)
{
    std::mt19937 random(23);
    const auto randomBlocks = [&](TextEncoding encoding, std::size_t bytes, std::size_t longest) {
        std::vector<std::string> blocks;
        for (std::size_t total = 0; total < bytes;) {
            std::string block(random() % 4 == 0 ? 0 : random() % longest, '\0');
            for (char &c : block) {
                c = static_cast<char>(random() % 256);
                // A line feed inside a block would be taken for the separator and split the block
                // when the text is encoded.
                if (c == '\r' || c == '\n')
                    c = 'x';
            }
            // UTF-8 blocks hold well-formed text and stray bytes alike.
            if (encoding == TextEncoding::Utf8 && !block.empty() && random() % 2 == 0)
                block += utf8(u8"Ж🙂");
            total += block.size() + 1;
            blocks.push_back(std::move(block));
        }
        return blocks;
    };
    for (const TextEncoding encoding : {TextEncoding::Windows1251, TextEncoding::Utf8}) {
        SCOPED_TRACE(encoding == TextEncoding::Utf8 ? "UTF-8" : "Windows-1251");
        // 3 << 20 is 3,145,728: that many empty blocks decode to a text of 3,145,727 separators
        // and nothing else.
        std::vector<std::vector<std::string>> cases = {
            randomBlocks(encoding, 5 << 20, 100),
            randomBlocks(encoding, 5 << 20, 3 << 20),
            std::vector<std::string>(3 << 20),
            {"", std::string(3 << 20, 'a'), ""},
            {std::string(1, 'z'), std::string(3 << 20, 'b')},
        };
        for (const std::vector<std::string> &blocks : cases) {
            SCOPED_TRACE(blocks.size());
            QString expected;
            for (std::size_t i = 0; i < blocks.size(); ++i)
                expected += (i > 0 ? QStringLiteral("\n") : QString()) +
                            platform::decodeText(encoding, blocks[i]);
            const QString text = platform::decodeBlocks(encoding, blocks, 0, u'\n');
            ASSERT_EQ(text.size(), expected.size());
            // EXPECT_TRUE keeps a mismatch from printing millions of characters.
            EXPECT_TRUE(text == expected);
            EXPECT_TRUE(platform::encodeBlocks(encoding, text, u'\n') == blocks);
        }
        // The first block's first bytes left out, as the byte-order mark is.
        EXPECT_EQ(platform::decodeBlocks(encoding, {"abc", "d"}, 2, u'\n'), QStringLiteral("c\nd"));
        // A count larger than the first block, 5 against 2, just leaves nothing of it.
        EXPECT_EQ(platform::decodeBlocks(encoding, {"ab"}, 5, u'\n'), QString());
        EXPECT_EQ(platform::decodeBlocks(encoding, {}, 0, u'\n'), QString());
        // Empty text is one empty block, not none, so an empty list does not come back from a
        // round trip as it was.
        EXPECT_EQ(platform::encodeBlocks(encoding, u"", u'\n'), std::vector<std::string>{""});
        EXPECT_EQ(platform::encodeBlocks(encoding, u"\na\n", u'\n'),
                  (std::vector<std::string>{"", "a", ""}));
    }
}
