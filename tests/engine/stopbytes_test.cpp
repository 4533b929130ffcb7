#include "engine/stopbytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

using namespace engine;

namespace {

int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// The classes of text[i] read off their definitions; a byte past the end is 0.
StopMasks classesByDefinition(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
    };
    const int c = byte(i), before = byte(i - 1), after = byte(i + 1);
    // The last letters of topmargin, leftmargin, width, height, align, valign, border, hspace,
    // vspace, cellpadding, cellspacing, size and target.
    const std::string_view nameEnds = "nnhtnnreegget";
    const auto in = [](std::string_view set, int b) {
        return b != 0 && set.find(static_cast<char>(lower(b))) != std::string_view::npos;
    };
    // The blocks a walk tracks, by the first two letters of their names.
    const auto block = [&](std::size_t k) {
        const std::string pair{static_cast<char>(lower(byte(k))),
                               static_cast<char>(lower(byte(k + 1)))};
        return pair == "sc" || pair == "st" || pair == "te" || pair == "pr";
    };
    StopMasks m;
    m.blockTag = c == '<' && (block(i + 1) || (after == '/' && block(i + 2)));
    m.pTag = c == '<' && lower(after) == 'p';
    m.fontTag = c == '<' && lower(after) == 'f';
    m.markup = c == '<' && after == '!';
    m.closing = c == '>';
    m.doubled = c == ' ' && before == ' ';
    m.ya = c == 0xFF;
    m.quotedValue = c == '=' && after == '"' && in(nameEnds, before);
    m.faceValue = c == '=' && lower(before) == 'e';
    return m;
}

StopMasks masksByDefinition(std::string_view text, std::size_t at)
{
    StopMasks masks;
    for (std::size_t i = 0; i < kStopWindow && at + i < text.size(); ++i) {
        const StopMasks one = classesByDefinition(text, at + i);
        masks.blockTag |= one.blockTag << i;
        masks.pTag |= one.pTag << i;
        masks.fontTag |= one.fontTag << i;
        masks.markup |= one.markup << i;
        masks.closing |= one.closing << i;
        masks.doubled |= one.doubled << i;
        masks.ya |= one.ya << i;
        masks.quotedValue |= one.quotedValue << i;
        masks.faceValue |= one.faceValue << i;
    }
    return masks;
}

::testing::AssertionResult same(const StopMasks &a, const StopMasks &b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << std::hex << "block " << a.blockTag << "/" << b.blockTag << " p " << a.pTag << "/"
        << b.pTag << " font " << a.fontTag << "/" << b.fontTag << " markup " << a.markup << "/"
        << b.markup << " closing " << a.closing << "/" << b.closing << " doubled " << a.doubled
        << "/" << b.doubled << " ya " << a.ya << "/" << b.ya << " quoted " << a.quotedValue << "/"
        << b.quotedValue << " face " << a.faceValue << "/" << b.faceValue;
    return ::testing::AssertionFailure() << out.str();
}

constexpr StopForm kForms[] = {StopForm::Scalar, StopForm::Sse2, StopForm::Avx2, StopForm::Avx512};

} // namespace

TEST(StopMasks, EveryFormAgreesWithTheDefinitionFromEveryPosition)
{
    RecordProperty("vectorized", stopSearchIsVectorized() ? "yes" : "no");
    std::mt19937 random(5);
    // The bytes the classes are told by, in both cases, among others.
    const std::string_view marks = "<>= \xFF\"/!pfstcerPFSTCERnhgNHGxa";
    for (int round = 0; round < 3000; ++round) {
        // Lengths around the window's size and past it, so that windows end at the text's end
        // and a few bytes short of it.
        std::string text(1 + random() % 200, 'x');
        const unsigned density = 1 + random() % 4;
        for (char &c : text)
            c = static_cast<char>(random() % density == 0 ? random() % 256
                                                          : marks[random() % marks.size()]);
        // The classes a walk stops at, some of them chosen.
        const auto all = [&] { return random() % 2 == 0 ? ~std::uint64_t{0} : 0; };
        const StopChoice choice{all(), all(), all(), all(), all(), all(), all()};
        for (std::size_t at = 1; at < text.size(); ++at) {
            const StopMasks expected = masksByDefinition(text, at);
            ASSERT_TRUE(same(stopMasksAt(text.data(), at, text.size()), expected))
                << "round " << round << " at " << at << " of " << text.size();
            std::uint64_t chosen = expected.blockTag | expected.doubled;
            chosen |= (expected.pTag & choice.pTag) | (expected.fontTag & choice.fontTag);
            chosen |= (expected.markup & choice.markup) | (expected.faceValue & choice.faceValue);
            chosen |= (expected.quotedValue & choice.quotedValue) |
                      (expected.closing & choice.closing) | (expected.ya & choice.ya);
            const std::uint64_t stops = chosen;
            ASSERT_EQ(windowStopsAt(text.data(), at, text.size(), choice), stops)
                << "round " << round << " at " << at << " of " << text.size();
            for (const StopForm form : kForms) {
                if (!stopFormRuns(form))
                    continue;
                ASSERT_TRUE(same(stopMasksIn(form, text.data(), at, text.size()), expected))
                    << "form " << static_cast<int>(form) << " round " << round << " at " << at
                    << " of " << text.size();
                ASSERT_EQ(windowStopsIn(form, text.data(), at, text.size(), choice), stops)
                    << "form " << static_cast<int>(form) << " round " << round << " at " << at
                    << " of " << text.size();
            }
        }
    }
}

TEST(StopMasks, TheBytesAroundAWindowAndTheTextsEnd)
{
    // A '<' in a window's last lanes is told by the three bytes after it, past the window; a
    // '=' in its first lane by the byte before it; a '<' before the end by the zeros past it.
    constexpr std::size_t kReach = kStopWindow + 3; // the window and the bytes that tell it
    for (const std::size_t size : {5u, 60u, 61u, 62u, 63u, 64u, 67u, 68u, 131u}) {
        for (const StopForm form : kForms) {
            if (!stopFormRuns(form))
                continue;
            std::string text(size, 'x');
            text.replace(size - 4, 4, "</Te");
            const std::size_t at = size > kReach ? size - kReach : 1;
            const std::uint64_t bit = std::uint64_t{1} << (size - 4 - at);
            EXPECT_EQ(stopMasksIn(form, text.data(), at, size).blockTag, bit) << size;
            text.back() = 'x';
            EXPECT_EQ(stopMasksIn(form, text.data(), at, size).blockTag, 0u) << size;
            // One place on: past the window when that one ended at the last lane.
            text.replace(size - 4, 4, "x<sC");
            const std::size_t lane = size - 3 - at;
            EXPECT_EQ(stopMasksIn(form, text.data(), at, size).blockTag,
                      lane < kStopWindow ? std::uint64_t{1} << lane : 0)
                << size;
            text.replace(size - 4, 4, "xx<s");
            EXPECT_EQ(stopMasksIn(form, text.data(), at, size).blockTag, 0u)
                << "a '<' at the end stops nothing, size " << size;
        }
    }
    std::string text(100, 'x');
    text.replace(10, 3, "e=\"");
    text.replace(40, 2, "  ");
    for (const StopForm form : kForms) {
        if (!stopFormRuns(form))
            continue;
        const StopMasks masks = stopMasksIn(form, text.data(), 11, text.size());
        EXPECT_EQ(masks.quotedValue, 1u);
        EXPECT_EQ(masks.faceValue, 1u);
        EXPECT_EQ(stopMasksIn(form, text.data(), 41, text.size()).doubled, 1u);
        EXPECT_EQ(stopMasksIn(form, text.data(), 40, text.size()).doubled, 2u);
    }
}

TEST(StopMasks, EveryByteValueBesideTheBytesThatTellAClass)
{
    // Each byte value in place of each byte of a class's spelling, the spelling at the places
    // where the vector forms move their lanes (the window's ends, the 16- and 32-byte parts'),
    // followed by more text or by the text's end. The bytes 128-255 share their low halves with
    // the class bytes, and letters stand beside them.
    const std::string_view spellings[] = {
        "<sc",  "</st", "</Te", "<pr", "<p", "<F",   "<!",  "n=\"",  "H=\"",
        "t=\"", "R=\"", "e=",   "  ",  ">",  "\xFF", "</x", "<\xF3", "g=\"x"};
    const std::size_t places[] = {0,  1,  2,  14, 15, 16, 17, 30, 31,
                                  32, 33, 46, 47, 48, 58, 59, 60, 61};
    constexpr std::size_t kAt = 5;
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    const StopChoice kEvery{kAll, kAll, kAll, kAll, kAll, kAll, kAll};
    for (std::string_view spelling : spellings) {
        for (std::size_t k = 0; k <= spelling.size(); ++k) {
            for (unsigned value = 0; value < 256; ++value) {
                std::string changed(spelling);
                if (k < spelling.size())
                    changed[k] = static_cast<char>(value);
                else
                    changed += static_cast<char>(value); // one byte past the spelling
                for (const std::size_t place : places) {
                    for (const bool ends : {false, true}) {
                        std::string text(kAt - 1 + place, 'a');
                        text += changed;
                        if (!ends)
                            text.append(70, 'a');
                        const StopMasks expected = masksByDefinition(text, kAt);
                        const std::uint64_t stops =
                            expected.blockTag | expected.pTag | expected.fontTag | expected.markup |
                            expected.closing | expected.doubled | expected.ya |
                            expected.quotedValue | expected.faceValue;
                        for (const StopForm form : kForms) {
                            if (!stopFormRuns(form))
                                continue;
                            ASSERT_TRUE(
                                same(stopMasksIn(form, text.data(), kAt, text.size()), expected))
                                << "form " << static_cast<int>(form) << " \"" << spelling
                                << "\" byte " << k << " = " << value << " at " << place
                                << (ends ? ", the text's end" : "");
                            ASSERT_EQ(windowStopsIn(form, text.data(), kAt, text.size(), kEvery),
                                      stops)
                                << "form " << static_cast<int>(form) << " \"" << spelling
                                << "\" byte " << k << " = " << value << " at " << place;
                        }
                    }
                }
            }
        }
    }
}

TEST(StopMasks, EveryChoiceOfClasses)
{
    // A text with a byte of each class; each class alone and every mix of them.
    const std::string text = "x<p <font <!-- > \xFF width=\"1\" face=x  <script </style>";
    const StopMasks all = masksByDefinition(text, 1);
    for (const std::uint64_t mask : {all.blockTag, all.pTag, all.fontTag, all.markup, all.closing,
                                     all.doubled, all.ya, all.quotedValue, all.faceValue})
        ASSERT_NE(mask, 0u) << "every class stands in the text";
    for (unsigned bits = 0; bits < 128; ++bits) {
        const auto taken = [&](unsigned k) { return (bits >> k) & 1 ? ~std::uint64_t{0} : 0; };
        const StopChoice choice{taken(0), taken(1), taken(2), taken(3),
                                taken(4), taken(5), taken(6)};
        std::uint64_t expected = all.blockTag | all.doubled;
        if (bits & 1)
            expected |= all.pTag;
        if (bits & 2)
            expected |= all.fontTag;
        if (bits & 4)
            expected |= all.markup;
        if (bits & 8)
            expected |= all.quotedValue;
        if (bits & 16)
            expected |= all.faceValue;
        if (bits & 32)
            expected |= all.closing;
        if (bits & 64)
            expected |= all.ya;
        for (const StopForm form : kForms) {
            if (!stopFormRuns(form))
                continue;
            EXPECT_EQ(windowStopsIn(form, text.data(), 1, text.size(), choice), expected)
                << "form " << static_cast<int>(form) << " choice " << bits;
        }
    }
}
