// The colours of a page's markup in the editor.
#include "mainwindowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

const std::string kPage = "<p class=\"x\">a &amp; b</p>\r\n"
                          "<!-- one\r\n"
                          "two -->\r\n"
                          "<a\r\n"
                          " href='y'>z</a>\r\n";

} // namespace

class HighlightingTest : public MainWindowTest
{
protected:
    // Lets the editor colour what it shows.
    static void settle()
    {
        // Colouring may be finished by events that are themselves posted while others are handled,
        // so one pass over the queue might not be enough.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QTextBlock block(int number) const { return memo()->document()->findBlockByNumber(number); }

    // The colour the layout gives a character of a line; invalid where it gives none.
    QColor colourAt(int line, int position) const
    {
        const QTextBlock b = block(line);
        // These are the layout's extra formats, which lie over the text without being part of the
        // document, so the undo history does not know them.
        for (const QTextLayout::FormatRange &range : b.layout()->formats()) {
            // The end is exclusive: a range with start 3 and length 5 covers positions 3 to 7, and
            // 8 is already outside.
            if (position >= range.start && position < range.start + range.length)
                return range.format.foreground().color();
        }
        // A default QColor is invalid and equals another default one, so the tables can expect
        // QColor() for plain text.
        return {};
    }

    QLabel *note() const { return window->findChild<QLabel *>(QStringLiteral("labColours")); }
};

TEST_F(HighlightingTest, TagsAttributesValuesCommentsAndEntitiesEachHaveTheirColour)
{
    createWindow();
    open(page("page.htm", kPage));
    settle();
    const QColor tag = colourAt(0, 0);
    const QColor attribute = colourAt(0, 3);
    const QColor value = colourAt(0, 9);
    const QColor entity = colourAt(0, 15);
    const QColor comment = colourAt(1, 0);
    for (const QColor &colour : {tag, attribute, value, entity, comment})
        ASSERT_TRUE(colour.isValid());
    // The set drops equal values, so a size of 5 means that no two of the colours are the same.
    EXPECT_EQ(
        QSet<QRgb>({tag.rgb(), attribute.rgb(), value.rgb(), entity.rgb(), comment.rgb()}).size(),
        5);

    // The samples above come from the first character of each construct; these rows check its
    // inner and last characters, the plain text around it and the constructs that continue on
    // another line.
    const struct
    {
        int line;
        int position;
        QColor expected;
        const char *what;
    } characters[] = {
        {0, 1, tag, "the tag's name"},
        {0, 7, attribute, "the attribute's last letter"},
        {0, 8, QColor(), "="},
        {0, 11, value, "the closing quote"},
        {0, 12, tag, ">"},
        {0, 13, QColor(), "text"},
        {0, 19, entity, "the entity's ;"},
        {0, 21, QColor(), "text after the entity"},
        {0, 25, tag, "the closing tag"},
        {1, 7, comment, "a comment's first line"},
        {2, 0, comment, "a comment's next line"},
        {2, 6, comment, "the comment's end"},
        {3, 1, tag, "a tag"},
        {4, 1, attribute, "an attribute on the tag's next line"},
        {4, 7, value, "a value in single quotes"},
        {4, 9, tag, "the tag's end on its next line"},
        {4, 10, QColor(), "text after it"},
    };
    for (const auto &c : characters)
        EXPECT_EQ(colourAt(c.line, c.position), c.expected) << c.what;

    // Colours are no change of the text.
    EXPECT_FALSE(savePairOn());
    EXPECT_FALSE(memo()->document()->isUndoAvailable());
    EXPECT_EQ(editorBytes(), kPage);
    EXPECT_FALSE(note()->isVisible());
    EXPECT_EQ(memo()->font().family(), QStringLiteral("MS Sans Serif")) << "one font";

    // An edit colours the lines after it anew: without its end the comment runs on.
    QTextCursor cursor(block(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    memo()->setTextCursor(cursor);
    // Three backspaces at the end of "two -->" remove exactly the "-->", so the comment has no end
    // and swallows the tag lines below.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Backspace);
    settle();
    EXPECT_EQ(colourAt(3, 1), comment);
    EXPECT_EQ(colourAt(4, 10), comment);
    // A single undo has to bring back all three characters, since any part of "-->" would leave
    // the comment open.
    trigger("menuEditUndo");
    settle();
    EXPECT_EQ(colourAt(3, 1), tag);
    EXPECT_EQ(colourAt(4, 10), QColor());
}

TEST_F(HighlightingTest, OnlyTheLinesShownAreColoured)
{
    std::string lines;
    // The closing line break adds an empty last block, so the lines of markup are blocks 0 to 2999
    // and the cursor ends up in block 3000.
    for (int i = 0; i < 3000; ++i)
        lines += "<b>x</b>\r\n";
    createWindow();
    open(page("page.htm", lines));
    settle();
    EXPECT_TRUE(colourAt(0, 0).isValid());
    // Block 2500 is far below the visible part, so it must still have no formats; only moving to
    // the end brings the last lines into view.
    EXPECT_TRUE(block(2500).layout()->formats().isEmpty());
    memo()->moveCursor(QTextCursor::End);
    settle();
    EXPECT_TRUE(colourAt(2999, 0).isValid());
    EXPECT_FALSE(savePairOn());
}

TEST_F(HighlightingTest, APageOverTheLimitIsNotColouredAndTheStatusLineSaysSo)
{
    std::string large;
    // Each line has 44 bytes, 43 when its break counts as one character. The loop stops at 107241
    // lines, which is 4611363 characters and so still above 4 MB (4194304).
    while (large.size() <= (9u << 19)) // 4.5 MB, line breaks counted once as characters
        large += "<p align=\"center\">text &amp; more text</p>\r\n";
    createWindow();
    open(page("large.htm", large));
    settle();
    EXPECT_TRUE(note()->isVisible());
    EXPECT_EQ(note()->text(), QStringLiteral("Без подсветки: страница больше 4 МБ"));
    EXPECT_TRUE(block(0).layout()->formats().isEmpty());
    EXPECT_EQ(statusText(),
              u' ' + path(QStringLiteral("large.htm")) + QStringLiteral(" загружен... "))
        << "the status text itself is as before";

    // The same window is used again to show that the limit is judged for each page: the note goes
    // and the colours return.
    open(page("small.htm", kPage));
    settle();
    EXPECT_FALSE(note()->isVisible());
    EXPECT_TRUE(colourAt(0, 0).isValid());
}
