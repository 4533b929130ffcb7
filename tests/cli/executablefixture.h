/*
 * Runs the command line program against a scratch folder and hands back its exit status and output
 * for the tests to check. A settings file is written before each test, run passes it to the
 * program, and TearDown compares it with the original text.
 */
#pragma once

#include "cliexecutable.h"
#include "tests/support/programrun.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace clitest {

using testsupport::fileBytes;
using testsupport::folderListing;
using testsupport::ProgramResult;
using testsupport::putFile;

inline const std::string kSettings = "[Quorvel]\n"
                                     "chkP=1\n"
                                     "chkPe=0\n"
                                     "chkES=1\n"
                                     "chkQuot=1\n"
                                     "chkFONT=1\n"
                                     "TBreplace=x|Quorvel|Q|\n";

// The text with the summary line's elapsed time ("0.01 s") replaced by "T s".
inline std::string withoutElapsedTime(const std::string &text)
{
    // Only the time at the end of the text is replaced, and its line ending is kept: ", 0.01 s\n"
    // becomes ", T s\n".
    static const std::regex elapsed(", [0-9]+\\.[0-9][0-9] s(\r?\n)$");
    return std::regex_replace(text, elapsed, ", T s$1");
}

class ExecutableTest : public ::testing::Test
{
protected:
    ExecutableTest() { putFile(m_settings, kSettings); }

    ProgramResult run(std::vector<std::string> arguments, const std::string &input = {})
    {
        // The settings option goes in front, so the test's own arguments keep their order.
        arguments.insert(arguments.begin(), {"--settings", m_settings});
        return runWithoutSettings(std::move(arguments), input);
    }

    ProgramResult runWithoutSettings(const std::vector<std::string> &arguments,
                                     const std::string &input = {})
    {
        // The streams folder is separate from m_folder, so listings of the test's files stay
        // unaffected.
        return testsupport::runProgram(cliExecutable(), arguments, input,
                                       m_streams.path().string());
    }

    std::string file(const std::string &name) const { return m_folder.file(name); }

    void TearDown() override
    {
        // The command line never writes the settings file.
        EXPECT_EQ(fileBytes(m_settings), kSettings);
    }

    testsupport::ScratchFolder m_folder;
    testsupport::ScratchFolder m_streams;
    // Must stay declared after m_folder, whose path its initializer uses.
    std::string m_settings = m_folder.file("options.ini");
};

} // namespace clitest
