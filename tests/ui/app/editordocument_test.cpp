// The editor as the document: the same semantics as the core's in-memory document, the bytes
// kept through the editor, the caret, the change notification and the editor's own undo.
#include "app/editordocument.h"
#include "engine/memorydocument.h"
#include "engine/textblocks.h"
#include "files/documentfile.h"
#include "platform/cp1251codec.h"
#include "tests/support/scratchfolder.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <optional>
#include <random>

using app::EditorDocument;

namespace {

struct Editor
{
    QPlainTextEdit widget;
    EditorDocument document{widget};
};

std::string describe(const engine::DocumentLines &document)
{
    std::string text = "count " + std::to_string(document.count()) + ", blocks:";
    for (const std::string &block : document.blocks())
        text += " [" + block + "]";
    return text;
}

void expectSame(const engine::MemoryDocument &expected, const EditorDocument &actual,
                const std::string &step)
{
    ASSERT_EQ(actual.blocks(), expected.blocks())
        << step << "\n  expected " << describe(expected) << "\n  actual   " << describe(actual);
    ASSERT_EQ(actual.count(), expected.count()) << step;
    ASSERT_EQ(actual.wholeTextLength(), expected.wholeTextLength()) << step;
    ASSERT_EQ(actual.copyLines(), expected.copyLines()) << step;
    for (int i = -1; i <= expected.count(); ++i)
        ASSERT_EQ(actual.line(i), expected.line(i)) << step << ", line " << i;
}

void typeInto(QWidget *widget, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

QString blockText(const QPlainTextEdit &widget, int index)
{
    return widget.document()->findBlockByNumber(index).text();
}

} // namespace

// Each starting text, then each operation in turn, on both documents: the in-memory one is
// the reference.
TEST(EditorDocument, BehavesAsTheInMemoryDocumentOperationByOperation)
{
    struct Step
    {
        enum Kind { Put, Remove, ReplaceAll } kind;
        int index;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> starts = {
        "", "a", "a\r\n", "a\r\nb", "a\r\nb\r\n", "a\r\r\nb\n\nc\r", "\r\n\r\n", "x\r\n\r\ny"};
    const std::vector<std::vector<Step>> scripts = {
        // put of "" into a last line without a break: the count drops
        {{Step::Put, 1, "", {}}, {Step::Put, 0, "", {}}, {Step::Put, 0, "z", {}}},
        // remove the last line, then lines before it, then indexes with no line
        {{Step::Remove, 1, {}, {}},
         {Step::Remove, 0, {}, {}},
         {Step::Remove, 5, {}, {}},
         {Step::Remove, -1, {}, {}},
         {Step::Remove, 0, {}, {}}},
        {{Step::Put, -1, "q", {}}, {Step::Put, 9, "q", {}}, {Step::Put, 2, "long line", {}}},
        {{Step::ReplaceAll, 0, {}, {"a", "", "b"}},
         {Step::Remove, 2, {}, {}},
         {Step::Put, 1, "m", {}}},
        {{Step::ReplaceAll, 0, {}, {}}, {Step::Put, 0, "a", {}}, {Step::Remove, 0, {}, {}}},
    };
    for (const std::string &start : starts) {
        for (std::size_t s = 0; s < scripts.size(); ++s) {
            engine::MemoryDocument expected = engine::MemoryDocument::fromText(start);
            Editor editor;
            editor.document.setBlocks(engine::splitIntoBlocks(start));
            const std::string name = "start \"" + start + "\", script " + std::to_string(s);
            expectSame(expected, editor.document, name + ", loaded");
            for (std::size_t i = 0; i < scripts[s].size(); ++i) {
                const Step &step = scripts[s][i];
                for (engine::DocumentLines *doc :
                     {static_cast<engine::DocumentLines *>(&expected),
                      static_cast<engine::DocumentLines *>(&editor.document)}) {
                    if (step.kind == Step::Put)
                        doc->put(step.index, step.text);
                    else if (step.kind == Step::Remove)
                        doc->remove(step.index);
                    else
                        doc->replaceAll(step.lines);
                }
                expectSame(expected, editor.document, name + ", step " + std::to_string(i));
            }
        }
    }
}

// In UTF-8 the lines are the same bytes: multi-byte and stray bytes, a byte-order mark in
// front of the first line (kept apart from the editor's text) and a paragraph separator.
TEST(EditorDocument, BehavesAsTheInMemoryDocumentInUtf8)
{
    const std::string mark(engine::kUtf8ByteOrderMark);
    const std::string cyrillic = "\xD0\x96\xD1\x8F";
    const std::vector<std::string> starts = {
        "",
        mark,
        mark + "\r\n",
        mark + cyrillic + "\r\nb",
        cyrillic + "\xE2\x80\xA9\xFF\r\n\xD0",
        "\r\n\xEF\xB7\x90\xE2\x80\xA8\r\n\xEF\xB7\x91\r\n",
        mark + mark + "x",
    };
    const std::vector<std::vector<std::string>> puts = {
        {mark + "x", "y", mark},
        {cyrillic, mark + "\xE2\x82"},
        {""},
    };
    for (const std::string &start : starts) {
        for (std::size_t p = 0; p < puts.size(); ++p) {
            engine::MemoryDocument expected = engine::MemoryDocument::fromText(start);
            Editor editor;
            editor.document.setBlocks(engine::splitIntoBlocks(start), engine::TextEncoding::Utf8);
            const std::string name = "start \"" + start + "\", puts " + std::to_string(p);
            expectSame(expected, editor.document, name + ", loaded");
            for (const std::string &text : puts[p]) {
                expected.put(0, text);
                editor.document.put(0, text);
                expectSame(expected, editor.document, name + ", put \"" + text + "\"");
            }
            expected.remove(0);
            editor.document.remove(0);
            expectSame(expected, editor.document, name + ", removed");
            expected.replaceAll({mark, cyrillic});
            editor.document.replaceAll({mark, cyrillic});
            expectSame(expected, editor.document, name + ", replaced");
            // The first line holds the mark's bytes but shows nothing: the document keeps it as
            // its byte-order mark, not as a character of the text.
            EXPECT_EQ(editor.document.line(0), mark);
            EXPECT_EQ(blockText(editor.widget, 0), QString()) << "the mark is not shown";
        }
    }
}

// A long random walk of puts and removes, inside an edit group as a live-mode run makes them, in
// each encoding. Some lines hold two-byte characters, so that in UTF-8 a line's length in
// bytes is not its number of characters.
TEST(EditorDocument, BehavesAsTheInMemoryDocumentOverARandomWalkInAnEditGroup)
{
    for (const engine::TextEncoding encoding :
         {engine::TextEncoding::Windows1251, engine::TextEncoding::Utf8}) {
        SCOPED_TRACE(encoding == engine::TextEncoding::Utf8 ? "UTF-8" : "Windows-1251");
        std::mt19937 random(20000311);
        engine::MemoryDocument expected = engine::MemoryDocument::fromText("a\r\nb\r\n\r\nc\r\nd");
        Editor editor;
        editor.document.setBlocks(expected.blocks(), encoding);
        EditorDocument::EditGroup edits(editor.document);
        for (int step = 0; step < 400; ++step) {
            const int count = expected.count();
            const int index = std::uniform_int_distribution<int>(-1, count)(random);
            const int kind = std::uniform_int_distribution<int>(0, 9)(random);
            std::string text(static_cast<std::size_t>(kind), static_cast<char>('a' + step % 26));
            if (step % 3 == 0)
                text += "\xD0\x96"; // "Ж" in UTF-8
            if (kind < 3) {
                expected.remove(index);
                editor.document.remove(index);
            } else if (kind < 9) {
                expected.put(index, text);
                editor.document.put(index, text);
            } else {
                const std::vector<std::string> lines = {text, "", text + "z"};
                expected.replaceAll(lines);
                editor.document.replaceAll(lines);
            }
            if (step % 37 == 0)
                editor.document.revealChanges();
            expectSame(expected, editor.document, "step " + std::to_string(step));
        }
    }
}

TEST(EditorDocument, EveryByteSurvivesLoadDisplayAndSave)
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n')
            bytes += static_cast<char>(byte);
    }
    bytes += "\r\n" + bytes.substr(0, 40) + "\r\n";
    const testsupport::ScratchFolder folder;
    const std::string in = folder.file("in");
    const std::string out = folder.file("out");
    testsupport::putFile(in, bytes);
    Editor editor;
    files::loadDocument(editor.document, in);

    // Shown as the Windows-1251 characters: "Я" for 0xDF, the no-break space for 0xA0, and
    // the code page's one undefined byte, 0x98, as U+0098.
    const QString shown = blockText(editor.widget, 0);
    ASSERT_EQ(shown.size(), 254);
    EXPECT_EQ(shown, platform::decodeCp1251(bytes.substr(0, 254)));
    EXPECT_EQ(shown.at(0xDF - 2), QChar(0x42F));
    EXPECT_EQ(shown.at(0xA0 - 2), QChar(0xA0));
    EXPECT_EQ(shown.at(0x98 - 2), QChar(0x98));

    files::saveDocument(editor.document, out);
    QFile saved(QString::fromStdString(out));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), bytes);
}

TEST(EditorDocument, TypedOrPastedCharactersOutsideTheCodePageBecomeQuestionMarks)
{
    Editor editor;
    typeInto(&editor.widget, QStringLiteral("Я€"));
    typeInto(&editor.widget, QString::fromUtf8("\xF0\x9F\x98\x80")); // one emoji, a pair
    typeInto(&editor.widget, QStringLiteral("中b"));
    EXPECT_EQ(blockText(editor.widget, 0), QStringLiteral("Я€??b"));
    EXPECT_EQ(editor.document.line(0), "\xDF\x88??b");
    EXPECT_EQ(editor.document.wholeTextLength(), 7u);

    QApplication::clipboard()->setText(QStringLiteral("x\u2028y\nz中"));
    editor.widget.paste();
    EXPECT_EQ(editor.document.blocks(), (std::vector<std::string>{"\xDF\x88??bx?y", "z?"}));

    // The replacement belongs to the paste: one undo takes both back.
    editor.widget.undo();
    EXPECT_EQ(blockText(editor.widget, 0), QStringLiteral("Я€??b"));
}

TEST(EditorDocument, TypedAndPastedTextInUtf8IsKeptWholeBesideStrayBytes)
{
    Editor editor;
    // A stray byte, shown as a stand-in, keeps its place as the text around it changes.
    editor.document.setBlocks({"a\xFF"}, engine::TextEncoding::Utf8);
    editor.widget.moveCursor(QTextCursor::End);
    typeInto(&editor.widget, QString::fromUtf8("\xF0\x9F\x99\x82")); // 🙂, a pair
    typeInto(&editor.widget, QStringLiteral("я"));
    QApplication::clipboard()->setText(QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80\n"
                                                         "\xD0\x96\xE4\xB8\xAD"));
    editor.widget.paste();
    const std::vector<std::string> expected = {
        "a\xFF\xF0\x9F\x99\x82\xD1\x8F\xE2\x82\xAC\xF0\x9F\x98\x80", "\xD0\x96\xE4\xB8\xAD"};
    EXPECT_EQ(editor.document.blocks(), expected);
    EXPECT_EQ(editor.document.wholeTextLength(), expected[0].size() + expected[1].size() + 4);

    // An emoji pasted after a stray byte, then a letter pasted just after the emoji.
    editor.widget.moveCursor(QTextCursor::Start);
    editor.widget.moveCursor(QTextCursor::Right);
    editor.widget.moveCursor(QTextCursor::Right);
    QApplication::clipboard()->setText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    editor.widget.paste();
    QApplication::clipboard()->setText(QStringLiteral("!"));
    editor.widget.paste();
    const std::string first = "a\xFF\xF0\x9F\x98\x80!" + expected[0].substr(2);
    EXPECT_EQ(editor.document.line(0), first);
    EXPECT_EQ(editor.document.wholeTextLength(), first.size() + expected[1].size() + 4);
    editor.widget.undo();
    EXPECT_EQ(editor.document.wholeTextLength(), first.size() - 1 + expected[1].size() + 4);
}

TEST(EditorDocument, PutAndRemoveMoveTheCaretToTheLineTheyChange)
{
    Editor editor;
    editor.document.setBlocks({"zero", "one", "two", "three"});
    editor.document.put(2, "TWO");
    EXPECT_EQ(editor.widget.textCursor().blockNumber(), 2);
    EXPECT_EQ(editor.widget.textCursor().positionInBlock(), 0);
    editor.document.remove(1);
    EXPECT_EQ(editor.widget.textCursor().blockNumber(), 1);
    EXPECT_EQ(blockText(editor.widget, 1), QStringLiteral("TWO"));

    // In an edit group the caret follows at each reveal and at the end.
    {
        EditorDocument::EditGroup edits(editor.document);
        editor.document.put(0, "first");
        editor.document.revealChanges();
        EXPECT_EQ(editor.widget.textCursor().blockNumber(), 0);
        editor.document.put(2, "last");
    }
    EXPECT_EQ(editor.widget.textCursor().blockNumber(), 2);
}

TEST(EditorDocument, EveryChangeRaisesTheChangeNotification)
{
    Editor editor;
    QSignalSpy changes(&editor.widget, &QPlainTextEdit::textChanged);
    editor.document.setBlocks({});
    EXPECT_GE(changes.count(), 1) << "loading even an empty text is a change";
    const struct
    {
        const char *name;
        std::function<void()> operation;
    } operations[] = {
        {"load",
         [&] {
             editor.document.setBlocks({"a", "b", ""});
         }},
        {"put the same text", [&] { editor.document.put(0, "a"); }},
        {"remove", [&] { editor.document.remove(1); }},
        {"replace all", [&] { editor.document.replaceAll({"x"}); }},
    };
    for (const auto &each : operations) {
        changes.clear();
        each.operation();
        EXPECT_GE(changes.count(), 1) << each.name;
    }

    // An edit group reports its edits when they are revealed or when it ends.
    changes.clear();
    {
        EditorDocument::EditGroup edits(editor.document);
        editor.document.put(0, "y");
        editor.document.put(0, "yy");
    }
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(blockText(editor.widget, 0), QStringLiteral("yy"));
}

TEST(EditorDocument, TheProgramsEditsAreNotInTheEditorsUndo)
{
    Editor editor;
    typeInto(&editor.widget, QStringLiteral("abc"));
    ASSERT_TRUE(editor.widget.document()->isUndoAvailable());
    editor.document.put(0, "program");
    EXPECT_FALSE(editor.widget.document()->isUndoAvailable());
    editor.widget.undo();
    EXPECT_EQ(editor.document.line(0), "program");

    // The user's edits after the program's are undone as usual.
    typeInto(&editor.widget, QStringLiteral("!"));
    editor.widget.undo();
    EXPECT_EQ(editor.document.line(0), "program");
    {
        EditorDocument::EditGroup edits(editor.document);
        editor.document.put(0, "run");
    }
    EXPECT_FALSE(editor.widget.document()->isUndoAvailable());
}

TEST(EditorDocument, ARunsOneReadGivesTheTextAsItIsWhenBlocksAreAskedFor)
{
    Editor editor;
    editor.document.setBlocks({"<p>one", "two", ""});
    {
        // Read once, then asked again with nothing changed: the same blocks.
        const EditorDocument::OneRead oneRead(editor.document);
        EXPECT_EQ(editor.document.text(), "<p>one\r\ntwo\r\n");
        EXPECT_EQ(editor.document.blocks(), (std::vector<std::string>{"<p>one", "two", ""}));
        // Taken once: the next read is the editor's own.
        EXPECT_EQ(editor.document.blocks(), (std::vector<std::string>{"<p>one", "two", ""}));
    }
    {
        // The user types between the two reads.
        const EditorDocument::OneRead oneRead(editor.document);
        EXPECT_EQ(editor.document.text(), "<p>one\r\ntwo\r\n");
        editor.widget.moveCursor(QTextCursor::End);
        typeInto(&editor.widget, QStringLiteral("x"));
        EXPECT_EQ(editor.document.blocks(), (std::vector<std::string>{"<p>one", "two", "x"}));
    }
    {
        // The program edits between the two reads.
        const EditorDocument::OneRead oneRead(editor.document);
        EXPECT_EQ(editor.document.text(), "<p>one\r\ntwo\r\nx");
        editor.document.put(1, "2");
        EXPECT_EQ(editor.document.blocks(), (std::vector<std::string>{"<p>one", "2", "x"}));
        EXPECT_EQ(editor.document.text(), "<p>one\r\n2\r\nx");
        editor.document.setBlocks({"new"}, engine::TextEncoding::Windows1251);
        EXPECT_EQ(editor.document.blocks(), (std::vector<std::string>{"new"}));
    }
    // Outside one, a read keeps nothing.
    EXPECT_EQ(editor.document.text(), "new");
    editor.document.put(0, "newer");
    EXPECT_EQ(editor.document.blocks(), (std::vector<std::string>{"newer"}));
}

TEST(EditorDocument, ANewWholeTextStartsAtTheTopUnmodifiedAndWithoutUndo)
{
    Editor editor;
    editor.widget.resize(400, 300);
    editor.widget.show();
    std::vector<std::string> lines(2000, "<p>a line of the page</p>");
    editor.document.setBlocks(lines);
    editor.widget.moveCursor(QTextCursor::End);
    typeInto(&editor.widget, QStringLiteral("x"));
    QApplication::processEvents();
    ASSERT_GT(editor.widget.verticalScrollBar()->value(), 0);
    ASSERT_TRUE(editor.widget.document()->isModified());
    ASSERT_TRUE(editor.widget.document()->isUndoAvailable());

    for (const bool inGroup : {false, true}) {
        lines.assign(1500, "<b>another</b>");
        lines.front() = "first";
        {
            std::optional<EditorDocument::EditGroup> edits;
            if (inGroup)
                edits.emplace(editor.document);
            editor.document.setBlocks(lines);
        }
        QApplication::processEvents();
        EXPECT_EQ(editor.document.blocks(), lines);
        EXPECT_EQ(editor.widget.textCursor().position(), 0) << inGroup;
        EXPECT_FALSE(editor.widget.textCursor().hasSelection()) << inGroup;
        EXPECT_EQ(editor.widget.verticalScrollBar()->value(), 0) << inGroup;
        EXPECT_EQ(editor.widget.horizontalScrollBar()->value(), 0) << inGroup;
        EXPECT_FALSE(editor.widget.document()->isModified()) << inGroup;
        EXPECT_FALSE(editor.widget.document()->isUndoAvailable()) << inGroup;
        EXPECT_EQ(editor.widget.document()->defaultFont(), editor.widget.font()) << inGroup;

        // Scrolled away and typed into again before the next round.
        editor.widget.moveCursor(QTextCursor::End);
        typeInto(&editor.widget, QStringLiteral("y"));
        QApplication::processEvents();
        ASSERT_GT(editor.widget.verticalScrollBar()->value(), 0);
    }
}
