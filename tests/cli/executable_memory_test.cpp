// quorvel-cli's memory on large pages, measured by the kernel for the whole process.
#include "executablefixture.h"

#include <filesystem>
#include <fstream>

namespace clitest {
namespace {

TEST_F(ExecutableTest, fiftyMillionEmptyLinesStayUnderAGigabyte)
{
    // 100 MB of empty lines, kept as they are (chkES off): the memory follows the text's
    // bytes, not its count of lines.
    const std::string page = file("empty.htm");
    std::string piece;
    for (int i = 0; i < (1 << 19); ++i)
        piece += "\r\n";
    {
        std::ofstream out(page, std::ios::binary);
        for (int i = 0; i < 100; ++i)
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    const std::string output = file("out.htm");
    const testsupport::ProgramTiming run = testsupport::timeProgram(
        {cliExecutable(), "-q", "--settings", m_settings, "--set", "chkES=0", "-o", output, page},
        false);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_LT(run.peakKiB, 1024 * 1024);
    ASSERT_EQ(std::filesystem::file_size(output), 100 * piece.size());
    std::ifstream in(output, std::ios::binary);
    std::string back(piece.size(), '\0');
    for (int i = 0; i < 100; ++i) {
        in.read(back.data(), static_cast<std::streamsize>(back.size()));
        ASSERT_TRUE(back == piece) << "piece " << i;
    }
}

TEST_F(ExecutableTest, aPageOnOneLineTakesAboutTwiceItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory hides the program's";
#endif
    // 64 MB of tags without a line break: the input and the one line being rewritten, no
    // further copy of it.
    const std::string page = file("line.htm");
    std::string piece;
    while (piece.size() < (1 << 20))
        piece += "<TD width=\"25%\"><FONT face=\"Arial\">\xE0\xE1</FONT>&nbsp;</TD>   ";
    {
        std::ofstream out(page, std::ios::binary);
        for (int i = 0; i < 64; ++i)
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    const std::uintmax_t size = std::filesystem::file_size(page);
    const std::string output = file("out.htm");
    const testsupport::ProgramTiming run = testsupport::timeProgram(
        {cliExecutable(), "-q", "--settings", m_settings, "-o", output, page}, false);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_LT(static_cast<std::uintmax_t>(run.peakKiB) * 1024, 2 * size + (48 << 20));
    EXPECT_GT(std::filesystem::file_size(output), size / 4);
}

} // namespace
} // namespace clitest
