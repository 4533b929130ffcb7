// A 5 MB document optimized in the editor gives the core's result, in both modes.
#include "engine/textblocks.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QPlainTextEdit>

namespace {

// About `bytes` of page text with every construct the rules touch, lines of varied length,
// blank lines, and a tag and a comment that go on in the next line.
std::string largePage(std::size_t bytes)
{
    // The order matters: the piece "<font" is completed by the one after it, and the comment
    // opened after the script ends in the piece that follows.
    const std::string pieces[] = {
        cp1251(
            u8"  <p align=\"center\"><font face=\"Arial\" size=\"2\">Строка   текста</font></p>"),
        "",
        cp1251(u8"<!-- заметка --><strong>важно</strong> &nbsp; <em>курсив</em>   "),
        "<table width=\"100%\" border=\"0\"><tr><td>cell</td></tr></table>",
        "\t \t",
        "<font",
        cp1251(u8"  size=3>продолжение</font> <blockquote>я</blockquote>"),
        "<script>var s = 'я';</script><!-- a comment",
        "that goes on --> after",
        std::string(300, 'x') + "   " + std::string(5000, 'y'),
    };
    std::string text;
    // The longest piece has 5303 bytes and at most 2 for its break, so the overshoot past the
    // requested size fits into the 6000 spare bytes.
    text.reserve(bytes + 6000);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += pieces[i % std::size(pieces)];
        // Every seventh line ends in a bare LF. As 7 and the 10 pieces share no factor, each piece
        // meets both kinds of break within 70 lines.
        text += (i % 7 == 3) ? "\n" : "\r\n";
    }
    return text;
}

} // namespace

class LargeDocumentTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LargeDocumentTest, GivesTheCoresResult)
{
    // The fill comes first because it also sets Scroll, which the next line then gives the value
    // of the tested mode.
    options.switches.fill(true);
    options.set(engine::Switch::Scroll, GetParam());
    options.rows = {{"x", "cell", cp1251(u8"ячейка")}, {"x", "after", ""}};
    const std::string text = largePage(5u << 20);
    const QString file = path(QStringLiteral("large.htm"));
    writeFile(file, text);
    createWindow();
    prompts.openResults.push_back({file});
    trigger("menuFileOpen");
    trigger("menuGo");
    EXPECT_TRUE(statusText().startsWith(QStringLiteral(" Оптимизация заняла: ")));
    trigger("menuFileSave");

    // The expected bytes come from the text in memory, as the file itself has been overwritten by
    // the save.
    const std::string expected = coreRun(text, options);
    // Sizes are compared first, and the contents through a plain ==, so a failure does not print
    // megabytes of text.
    ASSERT_EQ(readFile(file).size(), expected.size());
    EXPECT_TRUE(readFile(file) == expected) << "the saved bytes differ from the core's";
    // Splitting and joining evens out the mixed line breaks, which the editor does not keep apart
    // either.
    EXPECT_TRUE(readFile(path(QStringLiteral("HTMLsave.$$$"))) ==
                engine::joinBlocks(engine::splitIntoBlocks(text)))
        << "the snapshot holds the text as loaded";
    EXPECT_TRUE(prompts.texts(testing_ui::ScriptedPrompts::Kind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, LargeDocumentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &mode) {
                             return mode.param ? "Live" : "WorkingCopy";
                         });
