/*
 * Pins down that a path's folder runs through its last slash, doubled slashes kept, and is empty
 * when there is no slash.
 */
#include "files/pathtext.h"

#include <gtest/gtest.h>

TEST(PathText, TheFolderEndsWithItsLastSlash)
{
    const struct
    {
        std::string_view path, folder;
    } cases[] = {
        {"/opt/quorvel/quorvel", "/opt/quorvel/"},
        {"/opt/quorvel/", "/opt/quorvel/"},
        {"/quorvel", "/"},
        {"page.htm", ""},
        {"", ""},
        {"a//b", "a//"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(files::folderOfPath(c.path), c.folder) << c.path;
}
