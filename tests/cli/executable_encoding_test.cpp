// quorvel-cli giving each page the table in the encoding the page is read in.
#include "executablefixture.h"

#include "tests/support/encodingcases.h"

#include <filesystem>
#include <optional>

namespace clitest {
namespace {

// The options dialog stores the table in Windows-1251; each file gets its rows in its own
// encoding, decided from its bytes as the desktop program decides it, or as --encoding says.
TEST_F(ExecutableTest, eachFileGetsTheTableInTheEncodingItIsReadIn)
{
    // "@@" becomes "Ж".
    const std::string table = file("table.ini");
    putFile(table, "[Quorvel]\nTBreplace=x|@@|\xC6|\n");
    const std::string cp1251Letter = "\xC6";
    const std::string utf8Letter = testsupport::utf8(u8"Ж");

    const std::vector<testsupport::EncodingCase> cases = testsupport::encodingDecisionCases();
    std::vector<std::string> inputs;
    std::filesystem::create_directory(file("in"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        inputs.push_back(file("in/" + std::to_string(i) + ".htm"));
        putFile(inputs.back(), cases[i].bytes + "\r\n@@");
    }
    struct Mode
    {
        std::vector<std::string> arguments;
        std::optional<std::string> letter; // none: the one of each case's own encoding
    };
    const Mode modes[] = {
        {{}, std::nullopt},
        {{"--encoding", "auto"}, std::nullopt},
        {{"--encoding=windows-1251"}, cp1251Letter},
        {{"--encoding", "utf-8"}, utf8Letter},
    };
    for (const Mode &mode : modes) {
        SCOPED_TRACE(testing::PrintToString(mode.arguments));
        std::filesystem::remove_all(file("out"));
        std::vector<std::string> arguments = {"--settings", table, "-q", "-o", file("out/")};
        arguments.insert(arguments.end(), mode.arguments.begin(), mode.arguments.end());
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        ASSERT_EQ(runWithoutSettings(arguments).exitStatus, 0);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const std::string letter = mode.letter.value_or(
                cases[i].expected == engine::TextEncoding::Utf8 ? utf8Letter : cp1251Letter);
            const std::string saved = fileBytes(file("out/" + std::to_string(i) + ".htm"));
            EXPECT_TRUE(saved.ends_with("\r\n" + letter + "\r\n")) << saved;
        }
    }
}

TEST_F(ExecutableTest, aCyrillicRowWorksOnBothKindsOfPage)
{
    // "Цена" becomes "Стоимость" and " >" becomes "Привет мир", stored in Windows-1251.
    using testsupport::utf8;
    const std::string table = file("table.ini");
    putFile(table, "[Quorvel]\nTBreplace=x|\xD6\xE5\xED\xE0|\xD1\xF2\xEE\xE8\xEC\xEE\xF1"
                   "\xF2\xFC|x| >|\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0|\n");
    putFile(file("utf8.htm"), utf8(u8"<p>Цена: 5 €</p>\r\n<b >ё</b>"));
    putFile(file("cp1251.htm"), "<p>\xD6\xE5\xED\xE0: 5 \x88</p>\r\n<b >\xB8</b>");
    ASSERT_EQ(runWithoutSettings({"--settings", table, "-q", file("utf8.htm"), file("cp1251.htm")})
                  .exitStatus,
              0);
    EXPECT_EQ(fileBytes(file("utf8.htm")),
              utf8(u8"<p>Стоимость: 5 €</p>\r\n<bПривет мирё</b>\r\n"));
    EXPECT_EQ(fileBytes(file("cp1251.htm")),
              "<p>\xD1\xF2\xEE\xE8\xEC\xEE\xF1\xF2\xFC: 5 \x88</p>\r\n<b\xCF\xF0\xE8\xE2\xE5"
              "\xF2 \xEC\xE8\xF0\xB8</b>\r\n");

    // Read as Windows-1251, a UTF-8 page is what it was before there was a choice: the
    // Cyrillic find text misses it and the replacement goes in as Windows-1251 bytes.
    putFile(file("utf8.htm"), utf8(u8"<p>Цена</p><b >"));
    ASSERT_EQ(runWithoutSettings(
                  {"--settings", table, "-q", "--encoding", "windows-1251", file("utf8.htm")})
                  .exitStatus,
              0);
    EXPECT_EQ(fileBytes(file("utf8.htm")),
              utf8(u8"<p>Цена</p><b") + "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\r\n");
}

} // namespace
} // namespace clitest
