// Where quorvel-cli reads its settings from, and which settings files it refuses.
#include "executablefixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace clitest {
namespace {

TEST_F(ExecutableTest, aNamedSettingsFileMustBeReadable)
{
    putFile(file("a.htm"), "<p>a");
    // A FIFO is refused at once: opening it would wait for a writer that never comes.
    ASSERT_EQ(mkfifo(file("fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_directory(file("folder.ini"));
    const std::pair<std::string, std::string> rows[] = {
        {file("absent.ini"), "No such file or directory"},
        {file("fifo.ini"), "Not a regular file"},
        {file("folder.ini"), "Is a directory"},
    };
    for (const auto &[settings, reason] : rows) {
        const ProgramResult result = runWithoutSettings({"--settings", settings, file("a.htm")});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError,
                  "quorvel-cli: Cannot open file " + settings + ": " + reason + "\n");
    }
    EXPECT_EQ(fileBytes(file("a.htm")), "<p>a");
    EXPECT_FALSE(std::filesystem::exists(file("absent.ini")));
}

TEST_F(ExecutableTest, settingsAfterAByteOrderMarkAreRead)
{
    putFile(file("marked.ini"), "\xEF\xBB\xBF" + kSettings);
    putFile(file("a.htm"), "<P>Quorvel</P>");
    const ProgramResult result = runWithoutSettings(
        {"--settings", file("marked.ini"), "-o", file("out.htm"), file("a.htm")});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(fileBytes(file("out.htm")), "Q\r\n");
}

TEST_F(ExecutableTest, defaultSettingsAreQuorvelIniBesideTheExecutable)
{
    // A copy of the program in a folder of its own, so its quorvel.ini is ours.
    const std::string program = file("bin/quorvel-cli");
    std::filesystem::create_directory(file("bin"));
    std::filesystem::copy_file(cliExecutable(), program);
    putFile(file("page.htm"), "<p>page");

    const auto runCopy = [&](const std::vector<std::string> &arguments) {
        return testsupport::runProgram(program, arguments, {}, m_streams.path().string());
    };
    // Without the file: the defaults, every switch off.
    EXPECT_EQ(runCopy({"-"}).exitStatus, 0);
    EXPECT_EQ(runCopy({"-o", file("out.htm"), file("page.htm")}).exitStatus, 0);
    EXPECT_EQ(fileBytes(file("out.htm")), "<p>page\r\n");
    EXPECT_FALSE(std::filesystem::exists(file("bin/quorvel.ini")));

    putFile(file("bin/quorvel.ini"), kSettings);
    EXPECT_EQ(runCopy({"-o", file("out.htm"), file("page.htm")}).exitStatus, 0);
    EXPECT_EQ(fileBytes(file("out.htm")), "page\r\n");
    EXPECT_EQ(fileBytes(file("bin/quorvel.ini")), kSettings);
    EXPECT_EQ(folderListing(file("bin")), (std::set<std::string>{"quorvel-cli", "quorvel.ini"}));
}

} // namespace
} // namespace clitest
