#include "editordocument.h"

#include "engine/textblocks.h"
#include "platform/blockcodec.h"
#include "platform/textcodec.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <utility>

namespace app {

// Marks one program edit: undo recording and the user-text check are off while any is open.
class EditorDocument::ProgramEdit
{
public:
    explicit ProgramEdit(EditorDocument &document) : m_document(document)
    {
        m_document.beginProgramEdit();
    }
    ~ProgramEdit() { m_document.endProgramEdit(); }
    ProgramEdit(const ProgramEdit &) = delete;
    ProgramEdit &operator=(const ProgramEdit &) = delete;

private:
    EditorDocument &m_document;
};

EditorDocument::EditorDocument(QPlainTextEdit &editor) : m_editor(editor)
{
    QTextDocument *document = editor.document();
    m_changeConnection = QObject::connect(document, &QTextDocument::contentsChange, &editor,
                                          [this](int from, int, int charsAdded) {
                                              forgetKeptBlocks();
                                              noteUserChange(from, charsAdded);
                                          });
    m_changedConnection = QObject::connect(document, &QTextDocument::contentsChanged, &editor,
                                           [this] { storeUserTextAsBytes(); });
}

EditorDocument::~EditorDocument()
{
    QObject::disconnect(m_changeConnection);
    QObject::disconnect(m_changedConnection);
}

QTextDocument &EditorDocument::textDocument() const
{
    return *m_editor.document();
}

int EditorDocument::count() const
{
    const QTextDocument &document = textDocument();
    const int blocks = document.blockCount();
    // The last block's length counts its (implicit) separator: 1 means it is empty, unless it
    // is the first block and holds the byte-order mark.
    const bool lastEmpty = document.lastBlock().length() <= 1 && !(blocks == 1 && m_byteOrderMark);
    return lastEmpty ? blocks - 1 : blocks;
}

std::string EditorDocument::bytesOf(const QTextBlock &block) const
{
    std::string bytes = platform::encodeText(m_encoding, block.text());
    if (m_byteOrderMark && block.position() == 0)
        bytes.insert(0, engine::kUtf8ByteOrderMark);
    return bytes;
}

// The first line's bytes without the UTF-8 byte-order mark, which is then held apart.
std::string_view EditorDocument::takeByteOrderMark(std::string_view firstLine)
{
    m_byteOrderMark = m_encoding == engine::TextEncoding::Utf8 &&
                      firstLine.starts_with(engine::kUtf8ByteOrderMark);
    return m_byteOrderMark ? firstLine.substr(engine::kUtf8ByteOrderMark.size()) : firstLine;
}

std::string EditorDocument::line(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return bytesOf(textDocument().findBlockByNumber(index));
}

// The one set-up of the program's edit of a line: `edit` gets the line's block and a cursor
// at its start, and leaves the cursor after the text it put there.
template <typename Edit> void EditorDocument::editLine(int index, Edit &&edit)
{
    if (index < 0 || index >= count())
        return;
    ProgramEdit programEdit(*this);
    openGroup();
    const QTextBlock block = textDocument().findBlockByNumber(index);
    const int start = block.position();
    QTextCursor cursor(&textDocument());
    cursor.setPosition(start);
    edit(block, cursor);
    forgetLengths(start, cursor.position());
    changed(index);
}

void EditorDocument::put(int index, std::string_view text)
{
    editLine(index, [&](const QTextBlock &block, QTextCursor &cursor) {
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        const std::string_view bytes = index == 0 ? takeByteOrderMark(text) : text;
        cursor.insertText(platform::decodeText(m_encoding, bytes));
    });
}

void EditorDocument::remove(int index)
{
    editLine(index, [&](const QTextBlock &block, QTextCursor &cursor) {
        if (index + 1 == textDocument().blockCount()) {
            // The last line has no break after it: its text goes, the break before it stays.
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
        // The first line's bytes, the byte-order mark with them, have gone.
        if (index == 0)
            m_byteOrderMark = false;
    });
}

void EditorDocument::replaceAll(std::vector<std::string> lines)
{
    // Every line ends with a break: the text ends with an empty block.
    lines.emplace_back();
    setBlocks(std::move(lines));
}

void EditorDocument::setBlocks(std::vector<std::string> blocks, engine::TextEncoding encoding)
{
    forgetKeptBlocks();
    m_encoding = encoding;
    setBlocks(std::move(blocks));
    if (m_encodingListener)
        m_encodingListener(encoding);
}

void EditorDocument::setBlocks(std::vector<std::string> blocks)
{
    m_byteOrderMark = false;
    const std::size_t mark =
        blocks.empty() ? 0 : blocks.front().size() - takeByteOrderMark(blocks.front()).size();
    const QString text = platform::decodeBlocks(m_encoding, blocks, mark, u'\n');
    setText(text, static_cast<int>(std::max<std::size_t>(blocks.size(), 1)));
}

void EditorDocument::setText(const QString &text, int blocks)
{
    ProgramEdit edit(*this);
    closeGroup();
    QTextDocument &document = textDocument();
    document.clear();
    if (m_replaceListener)
        m_replaceListener(text.size(), blocks);
    // The text document's own replacement, as the editor's setPlainText makes it, without
    // the editor's second pass over every character to reset a format that plain text never
    // changes: on a long page that pass costs a sixth of the whole.
    document.setPlainText(text);
    document.setModified(false);
    m_editor.setTextCursor(QTextCursor(&document));
    m_lastChanged = 0;
}

std::vector<std::string> EditorDocument::blocks() const
{
    if (m_keptBlocks) {
        std::vector<std::string> kept = std::move(*m_keptBlocks);
        m_keptBlocks.reset();
        return kept;
    }
    return readBlocks();
}

std::string EditorDocument::text() const
{
    if (!m_keepingBlocks)
        return engine::joinBlocks(readBlocks());
    if (!m_keptBlocks)
        m_keptBlocks = readBlocks();
    return engine::joinBlocks(*m_keptBlocks);
}

void EditorDocument::forgetKeptBlocks()
{
    m_keptBlocks.reset();
}

// The whole text copied out at once and cut where the editor separates its blocks (a block's
// text never holds the separator): finding each block on its own costs several times as much
// on a long document.
std::vector<std::string> EditorDocument::readBlocks() const
{
    const QTextDocument &document = textDocument();
    std::vector<std::string> all =
        platform::encodeBlocks(m_encoding, document.toRawText(), QChar::ParagraphSeparator);
    if (m_byteOrderMark)
        all.front().insert(0, engine::kUtf8ByteOrderMark);
    return all;
}

std::uint64_t EditorDocument::wholeTextLength() const
{
    const int lines = count();
    std::uint64_t length = lines > 0 && m_byteOrderMark ? engine::kUtf8ByteOrderMark.size() : 0;
    QTextBlock block = textDocument().begin();
    for (int i = 0; i < lines; ++i, block = block.next())
        length += lineLength(block) + 2;
    return length;
}

// In Windows-1251 every character in the editor is one byte (see storeUserTextAsBytes), so a
// block's length less its separator is its line's length. In UTF-8 the length needs the
// block's text, which is slow to read: it is worked out once and kept as the block's user
// state until the block changes (see forgetLengths).
std::uint64_t EditorDocument::lineLength(const QTextBlock &block) const
{
    if (m_encoding == engine::TextEncoding::Windows1251)
        return static_cast<std::uint64_t>(block.length() - 1);
    if (block.userState() != kLengthUnknown)
        return static_cast<std::uint64_t>(block.userState());
    const std::size_t length = platform::encodedLength(m_encoding, block.text());
    if (length <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        QTextBlock(block).setUserState(static_cast<int>(length));
    return length;
}

// Every edit passes here with the span of text it left: the program's own from editLine (their
// change signals wait while an edit group's edit block is open) and the user's from the change
// signal. A new block starts with the length unknown, so a load needs nothing.
void EditorDocument::forgetLengths(int from, int to)
{
    const QTextBlock last = textDocument().findBlock(to);
    for (QTextBlock block = textDocument().findBlock(from); block.isValid(); block = block.next()) {
        block.setUserState(kLengthUnknown);
        if (block == last)
            break;
    }
}

void EditorDocument::focus()
{
    m_editor.setFocus();
}

void EditorDocument::beginProgramEdit()
{
    forgetKeptBlocks();
    if (m_programEditDepth++ == 0)
        textDocument().setUndoRedoEnabled(false);
}

void EditorDocument::endProgramEdit()
{
    forgetKeptBlocks();
    if (--m_programEditDepth > 0)
        return;
    // Turning recording back on starts the editor's undo afresh: the user's earlier edits
    // referred to a text that the program has just replaced.
    textDocument().setUndoRedoEnabled(true);
}

void EditorDocument::openGroup()
{
    if (m_editGroupDepth == 0 || m_groupOpen)
        return;
    m_groupCursor = QTextCursor(&textDocument());
    m_groupCursor.beginEditBlock();
    m_groupOpen = true;
}

void EditorDocument::closeGroup()
{
    if (!m_groupOpen)
        return;
    m_groupOpen = false;
    m_groupCursor.endEditBlock();
    m_groupCursor = QTextCursor();
}

void EditorDocument::changed(int index)
{
    m_lastChanged = index;
    if (m_editGroupDepth == 0)
        moveCaretTo(index);
}

void EditorDocument::moveCaretTo(int index)
{
    const int last = textDocument().blockCount() - 1;
    m_editor.setTextCursor(QTextCursor(textDocument().findBlockByNumber(std::min(index, last))));
}

EditorDocument::EditGroup::EditGroup(EditorDocument &document) : m_document(document)
{
    if (m_document.m_editGroupDepth++ == 0)
        m_document.beginProgramEdit();
}

EditorDocument::EditGroup::~EditGroup()
{
    if (--m_document.m_editGroupDepth > 0)
        return;
    m_document.closeGroup();
    if (m_document.m_lastChanged >= 0)
        m_document.moveCaretTo(m_document.m_lastChanged);
    m_document.m_lastChanged = -1;
    m_document.endProgramEdit();
}

void EditorDocument::revealChanges()
{
    if (m_editGroupDepth == 0)
        return;
    closeGroup();
    if (m_lastChanged >= 0)
        moveCaretTo(m_lastChanged);
}

void EditorDocument::noteUserChange(int from, int charsAdded)
{
    if (m_programEditDepth > 0)
        return;
    const int to = from + charsAdded;
    forgetLengths(from, to);
    if (m_normalizing)
        return;
    m_userChangeFrom = m_userChangeFrom < 0 ? from : std::min(m_userChangeFrom, from);
    m_userChangeTo = std::max(m_userChangeTo, to);
}

// The editor holds bytes: a character of the user's that the encoding cannot hold (in
// Windows-1251 a surrogate pair is one such character) becomes "?", joined to the user's edit
// so one undo takes back both.
void EditorDocument::storeUserTextAsBytes()
{
    if (m_userChangeFrom < 0 || m_programEditDepth > 0 || m_normalizing)
        return;
    QTextDocument &document = textDocument();
    const int from = std::max(0, m_userChangeFrom - 1);
    const int to = std::min(m_userChangeTo + 1, document.characterCount());
    m_userChangeFrom = m_userChangeTo = -1;

    struct Run
    {
        int position;
        int length;
    };
    std::vector<Run> runs;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QString text = block.text();
        int start = std::max(0, from - block.position());
        // The character before the change may be a surrogate pair: look at it whole.
        if (start > 0 && start < text.size() && text.at(start).isLowSurrogate() &&
            text.at(start - 1).isHighSurrogate())
            --start;
        const int end = std::min<int>(static_cast<int>(text.size()), to - block.position());
        for (int i = start; i < end; ++i) {
            const QChar c = text.at(i);
            const bool pair =
                c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            const int length = pair ? 2 : 1;
            if (!platform::holdsCharacter(m_encoding, QStringView(text).mid(i, length)))
                runs.push_back({block.position() + i, length});
            i += length - 1;
        }
    }
    if (runs.empty())
        return;

    m_normalizing = true;
    QTextCursor cursor(&document);
    cursor.joinPreviousEditBlock();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        cursor.setPosition(run->position);
        cursor.setPosition(run->position + run->length, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("?"));
    }
    cursor.endEditBlock();
    m_normalizing = false;
}

} // namespace app
