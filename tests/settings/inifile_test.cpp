/*
 * Checks how settings are found in INI text, how one is written into it, and how text that is no
 * settings file is told apart, all on strings in memory. Reading and writing each run through a
 * table of cases whose names begin with the rule they stand for. Every write is compared with the
 * whole expected text and then read back through the lookup, so a fault in the lookup can fail the
 * write cases as well. The layout check has its own table, with the expected message word for
 * word.
 */
#include "settings/inifile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace settings {
namespace {

// A value of nullopt means the key must not be found, while an empty string means it is there with
// nothing after the "=". "chkAuto=" gives the empty string, a line "FontSize" without "=" gives
// nullopt.
struct ReadCase
{
    const char *name;
    std::string content;
    std::string key;
    std::optional<std::string> value;
};

// Names are trimmed of blanks and compared without regard to ASCII case, but the value is taken as
// it stands, from the first "=" to the line end. So "\tFontSize = 12" gives " 12". Only the CR
// directly before the LF belongs to the line end: "a\rb\r\r\n" gives "a\rb\r".
TEST(IniFileRead, findsTheValueBytesOfTheKeyInItsSection)
{
    // The search ends with the first section of the name, so a key that stands only in a second
    // [Quorvel] is missing. When adding cases with high bytes, mind that a hex escape runs on
    // through every hex digit after it: a digit or a letter from a to f directly behind one would
    // be read as part of it.
    const ReadCase cases[] = {
        {"nominal: CR LF lines", "[Quorvel]\r\nFontName=Arial\r\nFontSize=9\r\n", "FontSize", "9"},
        {"nominal: LF lines", "[Quorvel]\nFontName=Arial\nFontSize=9\n", "FontName", "Arial"},
        {"nominal: empty value is present", "[Quorvel]\r\nchkAuto=\r\n", "chkAuto", ""},
        {"value: blanks on both sides kept", "[Quorvel]\r\nFontName=  MS Sans Serif \t\r\n",
         "FontName", "  MS Sans Serif \t"},
        {"value: everything after the first =", "[Quorvel]\r\nTBreplace=a=b|=|c|\r\n", "TBreplace",
         "a=b|=|c|"},
        {"value: CR not before LF is data", "[Quorvel]\nIniDir=a\rb\r\r\n", "IniDir", "a\rb\r"},
        {"value: Windows-1251 bytes as stored", "[Quorvel]\r\nFontName=\xd2\xe0\xe9\xec\xf1\r\n",
         "FontName", "\xd2\xe0\xe9\xec\xf1"},
        {"names: section in capitals", "[QUORVEL]\r\nFontSize=9\r\n", "FontSize", "9"},
        {"names: key in another case", "[quorvel]\r\nFONTSIZE=9\r\n", "fontSize", "9"},
        {"names: blanks around names", "  [ Quorvel ]\r\n\tFontSize = 12\r\n", "FontSize", " 12"},
        {"names: text after the header's ]", "[Quorvel] ; main\r\nFontSize=9\r\n", "FontSize", "9"},
        {"names: same high byte matches", "[Quorvel]\r\n\xc0=1\r\n", "\xc0", "1"},
        {"names: high bytes are not case-folded", "[Quorvel]\r\n\xc0=1\r\n", "\xe0", std::nullopt},
        {"first wins: duplicate key", "[Quorvel]\r\nFontSize=9\r\nfontsize=10\r\n", "FontSize",
         "9"},
        {"first wins: a later section of the same name is not read",
         "[Quorvel]\r\nA=1\r\n[Other]\r\n[Quorvel]\r\nB=3\r\n", "B", std::nullopt},
        {"byte-order mark: skipped before the first header", "\xEF\xBB\xBF[Quorvel]\r\nchkP=1\r\n",
         "chkP", "1"},
        {"byte-order mark: only at the very start",
         "\xEF\xBB\xBF\xEF\xBB\xBF[Quorvel]\r\nchkP=1\r\n", "chkP", std::nullopt},
        {"missing: empty text", "", "FontSize", std::nullopt},
        {"missing: no such section", "[Other]\r\nFontSize=9\r\n", "FontSize", std::nullopt},
        {"missing: key of the next section", "[Quorvel]\r\nA=1\r\n[Other]\r\nFontSize=9\r\n",
         "FontSize", std::nullopt},
        {"missing: key before any section", "FontSize=9\r\n[Quorvel]\r\nA=1\r\n", "FontSize",
         std::nullopt},
        {"missing: section name is a prefix", "[Quorvel2]\r\nFontSize=9\r\n", "FontSize",
         std::nullopt},
        {"missing: key name is a prefix", "[Quorvel]\r\nchkPe=1\r\nFontSizeX=9\r\n", "chkP",
         std::nullopt},
        {"missing: line without =", "[Quorvel]\r\nFontSize\r\n", "FontSize", std::nullopt},
        {"early ending: last line without line end", "[Quorvel]\r\nFontSize=9", "FontSize", "9"},
        {"early ending: nothing after =", "[Quorvel]\r\nFontSize=", "FontSize", ""},
        {"early ending: header only", "[Quorvel]", "FontSize", std::nullopt},
        {"early ending: header without ]", "[Quorvel\r\nFontSize=9\r\n", "FontSize", std::nullopt},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = findIniValue(c.content, "Quorvel", c.key);
        // The bytes found are copied into a string so that both sides have the same optional type.
        // A missing key and an empty value stay different in this comparison.
        EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.value);
    }
}

// The last field is the complete text after the write, so a byte changed anywhere outside the
// key's own value fails the case.
struct WriteCase
{
    const char *name;
    std::string before;
    std::string key;
    std::string value;
    std::string after;
};

// Lines already there keep their line ends and spelling, while an added line ends in CR LF even
// among LF lines. Replacing takes out the whole old value: in "A=x=y\r\r\n" that is "x=y\r", and
// writing "z" leaves "A=z\r\n".
TEST(IniFileWrite, changesOnlyTheKeysValueOrAddsItsLine)
{
    // A new key goes after the last line of its section that is not blank, comments included,
    // which keeps the blank line before the next section where it was. If the text's last line has
    // no line end, it is given CR LF first, or the new line would run into it: "[Other]\nk=v"
    // becomes "[Other]\nk=v\r\n[Quorvel]\r\n" and so on. A lone byte-order mark is no such line,
    // and the section follows it directly.
    const WriteCase cases[] = {
        {"create: empty text", "", "IniDir", "C:\\Work\\", "[Quorvel]\r\nIniDir=C:\\Work\\\r\n"},
        {"create: section after a text ending in LF", "[Other]\nk=v\n", "chkAuto", "1",
         "[Other]\nk=v\n[Quorvel]\r\nchkAuto=1\r\n"},
        {"create: section after a last line without line end", "[Other]\nk=v", "chkAuto", "1",
         "[Other]\nk=v\r\n[Quorvel]\r\nchkAuto=1\r\n"},
        {"create: a section of another name does not count", "[Quorvel2]\r\nchkAuto=0\r\n",
         "chkAuto", "1", "[Quorvel2]\r\nchkAuto=0\r\n[Quorvel]\r\nchkAuto=1\r\n"},
        {"replace: in place, spelling and line ends of every line kept",
         "[Other]\nFontSize=3\n[quorvel]\r\n; note\r\nfontsize=9\nchkAuto=1\r\n\r\n[Tail]\r\nx=y",
         "FontSize", "12",
         "[Other]\nFontSize=3\n[quorvel]\r\n; note\r\nfontsize=12\nchkAuto=1\r\n\r\n[Tail]\r\nx=y"},
        {"replace: blanks before = kept, old value gone whole", "[Quorvel]\r\n  FontSize = 9 \r\n",
         "FontSize", "12", "[Quorvel]\r\n  FontSize =12\r\n"},
        {"replace: by an empty value", "[Quorvel]\r\nA=old\r\nB=2\r\n", "A", "",
         "[Quorvel]\r\nA=\r\nB=2\r\n"},
        {"replace: first of duplicate keys only", "[Quorvel]\r\nA=1\r\na=2\r\n", "A", "3",
         "[Quorvel]\r\nA=3\r\na=2\r\n"},
        {"replace: value holding = and CR", "[Quorvel]\nA=x=y\r\r\n", "A", "z",
         "[Quorvel]\nA=z\r\n"},
        {"replace: last line without line end stays so", "[Quorvel]\r\nA=1", "A", "22",
         "[Quorvel]\r\nA=22"},
        {"replace: the same key in another section untouched",
         "[Other]\r\nA=1\r\n[Quorvel]\r\nA=2\r\n", "A", "3",
         "[Other]\r\nA=1\r\n[Quorvel]\r\nA=3\r\n"},
        {"append: after the last key, before the blank line and the next section",
         "[Quorvel]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n", "B", "3",
         "[Quorvel]\r\nA=1\r\nB=3\r\n\r\n[Other]\r\nB=2\r\n"},
        {"append: into an empty section", "; top\n[Quorvel]\n\n[Other]\n", "A", "1",
         "; top\n[Quorvel]\nA=1\r\n\n[Other]\n"},
        {"append: comment lines count as content", "[Quorvel]\r\nA=1\r\n; end\r\n", "B", "2",
         "[Quorvel]\r\nA=1\r\n; end\r\nB=2\r\n"},
        {"append: into a section found in another case", "[QUORVEL]\r\nA=1\r\n", "B", "2",
         "[QUORVEL]\r\nA=1\r\nB=2\r\n"},
        {"append: high bytes written as they are", "[Quorvel]\r\n", "FontName",
         "\xd2\xe0\xe9\xec\xf1 \x98\xff",
         "[Quorvel]\r\nFontName=\xd2\xe0\xe9\xec\xf1 \x98\xff\r\n"},
        {"early ending: after a last line without line end", "[Quorvel]\r\nA=1", "B", "2",
         "[Quorvel]\r\nA=1\r\nB=2\r\n"},
        {"early ending: header without line end", "[Quorvel]", "A", "1", "[Quorvel]\r\nA=1\r\n"},
        {"byte-order mark: kept before the section", "\xEF\xBB\xBF[Quorvel]\r\nA=1\r\n", "A", "2",
         "\xEF\xBB\xBF[Quorvel]\r\nA=2\r\n"},
        {"byte-order mark: alone, the section follows it", "\xEF\xBB\xBF", "A", "1",
         "\xEF\xBB\xBF[Quorvel]\r\nA=1\r\n"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = withIniValue(c.before, "Quorvel", c.key, c.value);
        EXPECT_EQ(after, c.after);
        const auto readBack = findIniValue(after, "Quorvel", c.key);
        // An ASSERT, because the next line dereferences the result, which is undefined for an
        // empty optional. A failure here ends the test, with the remaining cases not run.
        ASSERT_TRUE(readBack.has_value());
        EXPECT_EQ(*readBack, c.value);
    }
}

// No fault is reported as nullopt. Blank lines, comments with ";" or "#", other sections and a
// last line without line end are all accepted, but the named section must be present, in any case
// of letters.
TEST(IniFileLayout, tellsASettingsFileFromAnythingElse)
{
    struct Row
    {
        std::string content;
        std::optional<std::string> fault;
    };
    // Line numbers in the messages count from 1. The last row gives its length because a string
    // made from the bare literal would stop at the NUL: 9 bytes of header, 1 LF and 6 bytes of
    // "chkP=1" make 16, and the NUL is the 17th and last.
    const Row rows[] = {
        {"[Quorvel]\nchkP=1\n", std::nullopt},
        {"\xEF\xBB\xBF; comment\r\n# another\r\n\r\n  [ quorvel ]\r\nTBreplace=x|a|b|",
         std::nullopt},
        {"[Other]\nx=1\n[Quorvel]\n", std::nullopt},
        {"", "it has no [Quorvel] section"},
        {"[Other]\nchkP=1\n", "it has no [Quorvel] section"},
        {"[Quorvel]\nchkP=1\nstray words\n", "line 3 is neither a section, a key nor a comment"},
        {"<html>\n[Quorvel]\n", "line 1 is neither a section, a key nor a comment"},
        {std::string("[Quorvel]\nchkP=1\0\n", 17), "it holds a NUL byte"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.content);
        EXPECT_EQ(iniLayoutFault(row.content, "Quorvel"), row.fault);
    }
}

} // namespace
} // namespace settings
