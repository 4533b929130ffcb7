// What a run's undo snapshot rests on: the copy written on its own thread, and the gate that
// holds the run's first change until the copy is written.
#include "app/gateddocument.h"
#include "app/undocopy.h"
#include "engine/memorydocument.h"
#include "files/fileerror.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace {

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(UndoCopy, WritesTheBytesAsTheyAreAndReportsARefusedWriteAtEachFinish)
{
    const testsupport::ScratchFolder folder;
    const std::string bytes = std::string("a\r\n\0\xFF", 5) + std::string(1 << 20, 'x');
    {
        app::UndoCopy copy(bytes, folder.file("snapshot"));
        copy.finish();
        EXPECT_TRUE(contents(folder.file("snapshot")) == bytes);
    }
    {
        // Destroyed unfinished: it is written all the same.
        app::UndoCopy copy("second", folder.file("snapshot"));
    }
    EXPECT_EQ(contents(folder.file("snapshot")), "second");

    testsupport::putFile(folder.file("plain"), "x");
    app::UndoCopy refused("text", folder.file("plain") + "/snapshot");
    EXPECT_THROW(refused.finish(), files::FileError);
    EXPECT_THROW(refused.finish(), files::FileError) << "the failure stays";
    EXPECT_EQ(contents(folder.file("plain")), "x");
}

TEST(GatedDocument, ReadsPassAndTheFirstChangeOpensTheGateOnce)
{
    engine::MemoryDocument inner = engine::MemoryDocument::fromText("one\r\ntwo\r\n");
    int openings = 0;
    bool refuse = true;
    app::GatedDocument document(inner, [&] {
        ++openings;
        if (refuse)
            throw std::runtime_error("not yet");
    });
    EXPECT_EQ(document.count(), 2);
    EXPECT_EQ(document.line(1), "two");
    EXPECT_EQ(document.text(), "one\r\ntwo\r\n");
    EXPECT_EQ(document.wholeTextLength(), 10u);
    EXPECT_EQ(openings, 0) << "reading opens nothing";

    // A refused opening leaves the change unmade, and the next change asks again.
    EXPECT_THROW(document.put(0, "ONE"), std::runtime_error);
    EXPECT_THROW(document.remove(0), std::runtime_error);
    EXPECT_THROW(document.replaceAll({"x"}), std::runtime_error);
    EXPECT_THROW(document.setBlocks({"y"}), std::runtime_error);
    EXPECT_EQ(openings, 4);
    EXPECT_EQ(inner.text(), "one\r\ntwo\r\n");

    refuse = false;
    document.put(0, "ONE");
    document.remove(1);
    document.open();
    EXPECT_EQ(openings, 5);
    EXPECT_EQ(inner.text(), "ONE\r\n");
    document.replaceAll({"a", "b"});
    EXPECT_EQ(inner.text(), "a\r\nb\r\n");
}
