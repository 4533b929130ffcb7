#pragma once

#include "engine/documentlines.h"
#include "engine/textencoding.h"

#include <QMetaObject>
#include <QTextCursor>

#include <functional>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

namespace app {

/// The document held by the editor `Memo`, seen as lines of bytes in the document's encoding.
///
/// Its blocks are the editor's text blocks, one per line. In Windows-1251 each byte is shown
/// as its character; in UTF-8 each well-formed sequence is, and any other byte is held as a
/// stand-in character of its own (see platform::decodeUtf8). Either way every byte but CR and
/// LF (the line breaks) survives a load, the display and a save, and a line is read back as
/// exactly the bytes put into it. A UTF-8 byte-order mark at the start is not shown: it is
/// kept apart and stays in front of the first line's bytes. The semantics are exactly those
/// of engine::MemoryDocument, so the optimization run behaves identically on both. Put and
/// remove move the editor's caret to the start of the line they change. Changes made here are
/// not recorded in the editor's own undo. A character that the user types or pastes and the
/// encoding cannot hold (in Windows-1251, anything outside the code page) is replaced by "?"
/// at once, as part of the same undo step.
class EditorDocument : public engine::DocumentLines
{
public:
    explicit EditorDocument(QPlainTextEdit &editor);
    ~EditorDocument() override;

    /// How the editor's text stands for the bytes; Windows-1251 until a load says otherwise.
    engine::TextEncoding encoding() const { return m_encoding; }

    /// The text becomes these blocks read in `encoding`, which the document keeps for every
    /// later put, load and save. The other setBlocks keeps the encoding it has.
    void setBlocks(std::vector<std::string> blocks, engine::TextEncoding encoding);

    /// Called with the new encoding whenever setBlocks with an encoding is.
    void setEncodingListener(std::function<void(engine::TextEncoding)> listener)
    {
        m_encodingListener = std::move(listener);
    }

    /// Called whenever the whole text is replaced (a load, setBlocks, replaceAll), once the
    /// old text has gone and just before the new one is put in, with the new text's length in
    /// characters and its number of blocks.
    void setReplaceListener(std::function<void(qsizetype characters, int blocks)> listener)
    {
        m_replaceListener = std::move(listener);
    }

    EditorDocument(const EditorDocument &) = delete;
    EditorDocument &operator=(const EditorDocument &) = delete;

    int count() const override;
    std::string line(int index) const override;
    void put(int index, std::string_view text) override;
    void remove(int index) override;
    void replaceAll(std::vector<std::string> lines) override;
    /// Inside a OneRead, the ones text() read when nothing changed since.
    std::vector<std::string> blocks() const override;
    void setBlocks(std::vector<std::string> blocks) override;
    /// Inside a OneRead, keeps the blocks it reads for the next blocks().
    std::string text() const override;
    std::uint64_t wholeTextLength() const override;

    /// Gives the editor the keyboard focus.
    void focus();

    /// Groups the program's edits while it lives (nestable): puts and removes are collected
    /// into one edit of the editor, which lays out, reports the change and moves the caret only
    /// at revealChanges() and when the outermost group ends. Keeps long live-mode runs fast.
    class EditGroup
    {
    public:
        explicit EditGroup(EditorDocument &document);
        ~EditGroup();
        EditGroup(const EditGroup &) = delete;
        EditGroup &operator=(const EditGroup &) = delete;

    private:
        EditorDocument &m_document;
    };

    /// While it lives, the blocks that text() reads are kept for the next blocks(), unless
    /// the text changes first: a run's undo copy and the run itself read the editor's text
    /// once. (Not nestable.)
    class OneRead
    {
    public:
        explicit OneRead(EditorDocument &document) : m_document(document)
        {
            m_document.m_keepingBlocks = true;
        }
        ~OneRead()
        {
            m_document.m_keepingBlocks = false;
            m_document.forgetKeptBlocks();
        }
        OneRead(const OneRead &) = delete;
        OneRead &operator=(const OneRead &) = delete;

    private:
        EditorDocument &m_document;
    };

    /// Inside an edit group: completes the edits collected so far, so the editor shows them, and
    /// moves the caret to the line changed last. Does nothing outside one.
    void revealChanges();

private:
    class ProgramEdit;

    // A block's user state while its line's length in bytes is not known.
    static constexpr int kLengthUnknown = -1;

    QTextDocument &textDocument() const;
    std::string bytesOf(const QTextBlock &block) const;
    std::vector<std::string> readBlocks() const;
    void forgetKeptBlocks();
    std::string_view takeByteOrderMark(std::string_view firstLine);
    template <typename Edit> void editLine(int index, Edit &&edit);
    std::uint64_t lineLength(const QTextBlock &block) const;
    void forgetLengths(int from, int to);
    void setText(const QString &text, int blocks);
    void beginProgramEdit();
    void endProgramEdit();
    void openGroup();
    void closeGroup();
    void changed(int index);
    void moveCaretTo(int index);
    void noteUserChange(int from, int charsAdded);
    void storeUserTextAsBytes();

    QPlainTextEdit &m_editor;
    engine::TextEncoding m_encoding = engine::TextEncoding::Windows1251;
    bool m_byteOrderMark = false;
    std::function<void(engine::TextEncoding)> m_encodingListener;
    std::function<void(qsizetype, int)> m_replaceListener;
    int m_programEditDepth = 0;
    int m_editGroupDepth = 0;
    QTextCursor m_groupCursor;
    bool m_groupOpen = false;
    int m_lastChanged = -1;
    bool m_normalizing = false;
    int m_userChangeFrom = -1;
    int m_userChangeTo = -1;
    QMetaObject::Connection m_changeConnection;
    QMetaObject::Connection m_changedConnection;
    // The blocks text() read, while the text is as it was then: every change, the program's
    // and the user's, forgets them.
    mutable std::optional<std::vector<std::string>> m_keptBlocks;
    bool m_keepingBlocks = false;
};

} // namespace app
