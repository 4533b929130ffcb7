/*
 * Colours HTML lazily: only lines in view get colours, while the lines above them are merely
 * scanned for the state they end in. An edit or a repaint schedules one timer run, which walks the
 * visible blocks and colours those whose start state differs from the one their colours were made
 * from. Both states live in the block's user data. The shared m_knownBlocks counts the leading
 * blocks whose end state holds; edits lower it and scanning raises it.
 */
#include "htmlhighlighter.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {

// Where a line leaves off: in text, in a tag, in a quoted value of a tag, in a comment.
enum State { Text, InTag, InDoubleQuoted, InSingleQuoted, InComment };

// What a line ends in, and the start its colours were made from (-1: none, or its text has
// changed since), kept with its block.
class LineStates : public QTextBlockUserData
{
public:
    State end = Text;
    int colouredFrom = -1;
};

// QColor ignores the alpha bits of a QRgb, so a plain 0xRRGGBB value is enough.
QTextCharFormat colourFormat(QRgb rgb)
{
    QTextCharFormat format;
    format.setForeground(QColor(rgb));
    return format;
}

const QTextCharFormat &tagFormat()
{
    static const QTextCharFormat format = colourFormat(0x1a1aa6);
    return format;
}

const QTextCharFormat &attributeFormat()
{
    static const QTextCharFormat format = colourFormat(0x994500);
    return format;
}

const QTextCharFormat &valueFormat()
{
    static const QTextCharFormat format = colourFormat(0x1a7f37);
    return format;
}

const QTextCharFormat &commentFormat()
{
    static const QTextCharFormat format = colourFormat(0x808080);
    return format;
}

const QTextCharFormat &entityFormat()
{
    static const QTextCharFormat format = colourFormat(0x8a2be2);
    return format;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

// A "<" that starts no tag stays text: in "a < b" a blank follows it, and at the end of a line
// nothing does.
bool startsTag(QStringView text, qsizetype at)
{
    if (at + 1 >= text.size())
        return false;
    const QChar next = text[at + 1];
    return next.isLetter() || next == u'/' || next == u'!' || next == u'?';
}

// The length of an entity at `at` ("&name;", "&#123;", "&#x1F;"), or 0.
qsizetype entityLength(QStringView text, qsizetype at)
{
    qsizetype end = at + 1;
    if (end < text.size() && text[end] == u'#')
        ++end;
    const qsizetype nameStart = end;
    // The cap bounds the scan after a stray "&". For "&amp;" at 0 the name runs from 1 to 4, the
    // semicolon stands at 4 and the length is 5; "&;" and "&#;" have no name and give 0.
    while (end < text.size() && end - at <= 32 && text[end].isLetterOrNumber())
        ++end;
    if (end == nameStart || end >= text.size() || text[end] != u';')
        return 0;
    return end + 1 - at;
}

LineStates &statesOf(const QTextBlock &block)
{
    auto *states = static_cast<LineStates *>(block.userData());
    if (states == nullptr) {
        states = new LineStates;
        // A QTextBlock is a handle, so the copy reaches the same block and gets round the const
        // reference. The block owns the data from here on and deletes it.
        QTextBlock(block).setUserData(states);
    }
    return *states;
}

// The state at the end of `text` when it starts in `state`, calling `colour(start, length,
// format)` for each coloured span.
template <typename Colour> State scanLine(QStringView text, State state, Colour &&colour)
{
    const qsizetype size = text.size();
    qsizetype at = 0;
    auto paint = [&colour](qsizetype from, qsizetype to, const QTextCharFormat &format) {
        if (to > from)
            colour(static_cast<int>(from), static_cast<int>(to - from), format);
    };
    // Each branch moves at least one character on, so the loop ends. In <a href="x"> the spans are
    // "<a" as tag, "href" as attribute, the quoted x as value and ">" as tag; the blank and "="
    // stay uncoloured.
    while (at < size) {
        switch (state) {
        case Text: {
            const QChar c = text[at];
            if (c == u'&') {
                const qsizetype length = entityLength(text, at);
                paint(at, at + length, entityFormat());
                // A length of 0 paints nothing, but the scan must still step over the "&".
                at += std::max<qsizetype>(length, 1);
            } else if (c == u'<' && text.mid(at).startsWith(u"<!--")) {
                // Tested before startsTag, which would accept "<!" as a tag as well.
                state = InComment;
                // Searching from behind the four opening characters keeps "<!-->" from being
                // closed by its own dashes.
                const qsizetype close = text.indexOf(u"-->", at + 4);
                const qsizetype end = close < 0 ? size : close + 3;
                paint(at, end, commentFormat());
                if (close >= 0)
                    state = Text;
                at = end;
            } else if (c == u'<' && startsTag(text, at)) {
                qsizetype end = at + 2;
                while (end < size && isNameChar(text[end]))
                    ++end;
                paint(at, end, tagFormat());
                state = InTag;
                at = end;
            } else {
                ++at;
            }
            break;
        }
        case InComment: {
            // Reached only for a comment left open by an earlier line; one that opens on this line
            // is handled under Text.
            const qsizetype close = text.indexOf(u"-->", at);
            const qsizetype end = close < 0 ? size : close + 3;
            paint(at, end, commentFormat());
            if (close >= 0)
                state = Text;
            at = end;
            break;
        }
        case InDoubleQuoted:
        case InSingleQuoted: {
            // Only the quote that opened the value closes it; the other kind, or a ">", is part of
            // the value.
            const QChar quote = state == InDoubleQuoted ? u'"' : u'\'';
            const qsizetype close = text.indexOf(quote, at);
            const qsizetype end = close < 0 ? size : close + 1;
            paint(at, end, valueFormat());
            if (close >= 0)
                state = InTag;
            at = end;
            break;
        }
        case InTag: {
            const QChar c = text[at];
            if (c == u'>') {
                paint(at, at + 1, tagFormat());
                state = Text;
                ++at;
            } else if (c == u'/' && at + 1 < size && text[at + 1] == u'>') {
                paint(at, at + 2, tagFormat());
                state = Text;
                at += 2;
            } else if (c == u'"' || c == u'\'') {
                state = c == u'"' ? InDoubleQuoted : InSingleQuoted;
                paint(at, at + 1, valueFormat());
                ++at;
            } else if (isNameChar(c)) {
                qsizetype end = at + 1;
                while (end < size && isNameChar(text[end]))
                    ++end;
                paint(at, end, attributeFormat());
                at = end;
            } else {
                ++at;
            }
            break;
        }
        }
    }
    return state;
}

} // namespace

HtmlHighlighter::HtmlHighlighter(QPlainTextEdit &editor)
    : QSyntaxHighlighter(editor.document()), m_editor(editor)
{
    QTextDocument *document = editor.document();
    // The highlighter's own pass over every changed line would lay out each of them, the
    // whole page at a load; lines are coloured here when shown instead. (Were that pass still
    // connected, the colours would stay right, only made eagerly as well.)
    disconnect(document, SIGNAL(contentsChange(int, int, int)), this,
               SLOT(_q_reformatBlocks(int, int, int)));
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int, int charsAdded) { noteChange(from, charsAdded); });
    // Scrolling raises this signal too, which is how lines coming into view get their colours.
    connect(&editor, &QPlainTextEdit::updateRequest, this, [this] { schedule(); });
}

HtmlHighlighter::~HtmlHighlighter() = default;

// Edits made while off still reset the line states through noteChange, so switching on again finds
// the changed lines.
void HtmlHighlighter::setEnabled(bool on)
{
    m_enabled = on;
    if (on)
        schedule();
}

int HtmlHighlighter::stateAtStartOf(const QTextBlock &block)
{
    const int number = block.blockNumber();
    if (number == 0)
        return Text;
    // Scans only the gap: with 10 blocks known and block 50 asked for, blocks 10 to 49 are scanned
    // from the end state of block 9, and 50 are known afterwards. The empty callback sets no
    // formats.
    if (m_knownBlocks < number) {
        QTextBlock line = document()->findBlockByNumber(m_knownBlocks);
        State state = m_knownBlocks == 0 ? Text : statesOf(line.previous()).end;
        for (; line.isValid() && line.blockNumber() < number; line = line.next()) {
            state = scanLine(line.text(), state, [](int, int, const QTextCharFormat &) {});
            statesOf(line).end = state;
        }
        m_knownBlocks = number;
    }
    return statesOf(block.previous()).end;
}

void HtmlHighlighter::highlightBlock(const QString &text)
{
    const QTextBlock block = currentBlock();
    if (!m_enabled)
        return;
    const int start = stateAtStartOf(block);
    const State end = scanLine(text, static_cast<State>(start),
                               [this](int from, int length, const QTextCharFormat &format) {
                                   setFormat(from, length, format);
                               });
    LineStates &states = statesOf(block);
    states.colouredFrom = start;
    // Compared before the new end is stored. Later lines were scanned from the old one, so a
    // different end leaves only the blocks up to this one known: block 7 with 100 known leaves 8.
    if (states.end != end && block.blockNumber() < m_knownBlocks)
        m_knownBlocks = block.blockNumber() + 1;
    // Kept in the block's data and not passed to setCurrentBlockState, where a change would make
    // Qt go on into the next block.
    states.end = end;
}

void HtmlHighlighter::noteChange(int from, int charsAdded)
{
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(from + charsAdded);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (auto *states = static_cast<LineStates *>(block.userData()))
            states->colouredFrom = -1;
        // An invalid last block, from a change reported past the end of the text, matches none,
        // and the walk then ends with the document.
        if (block == last)
            break;
    }
    // End states before the change still hold; those from the changed block on must be scanned
    // again.
    if (first.isValid())
        m_knownBlocks = std::min(m_knownBlocks, first.blockNumber());
    schedule();
}

void HtmlHighlighter::schedule(int delay)
{
    // One pending run serves all requests made until it starts.
    if (m_scheduled || !m_enabled)
        return;
    m_scheduled = true;
    QTimer::singleShot(delay, this, &HtmlHighlighter::colourShownLines);
}

void HtmlHighlighter::colourShownLines()
{
    // Cleared first, or the retry below would be turned away as already scheduled.
    m_scheduled = false;
    if (!m_enabled)
        return;
    if (m_mayColour && !m_mayColour()) {
        schedule(100);
        return;
    }
    const QTextBlock first = m_editor.cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last =
        m_editor.cursorForPosition(QPoint(0, m_editor.viewport()->height())).block();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // A line not yet coloured or changed since has -1, which equals no state. Lines below an
        // edit are coloured again only if their start state changed, as when a comment is opened
        // above them.
        if (statesOf(block).colouredFrom != stateAtStartOf(block)) {
            // Colouring reports itself as a change of the text, which it is not: the editor,
            // its document and this highlighter would take it for an edit.
            const QSignalBlocker quiet(document());
            rehighlightBlock(block);
        }
        if (block == last)
            break;
    }
}

} // namespace app
