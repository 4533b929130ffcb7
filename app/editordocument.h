#pragma once

#include "engine/documentlines.h"

#include <QMetaObject>
#include <QTextCursor>

class QPlainTextEdit;
class QTextDocument;

/// The document held by the editor `Memo`, seen as lines of Windows-1251 bytes.
///
/// Its blocks are the editor's text blocks; each byte is shown as its Windows-1251 character
/// and read back as the same byte, so every byte but CR and LF (the line breaks) survives a
/// load, the display and a save. The semantics are exactly those of engine::MemoryDocument, so
/// the optimization run behaves identically on both. Put and remove move the editor's caret
/// to the start of the line they change. Changes made here are not recorded in the editor's
/// own undo. A character that the user types or pastes and Windows-1251 cannot hold is
/// replaced by "?" at once, as part of the same undo step.
class EditorDocument : public engine::DocumentLines
{
public:
    explicit EditorDocument(QPlainTextEdit &editor);
    ~EditorDocument() override;

    EditorDocument(const EditorDocument &) = delete;
    EditorDocument &operator=(const EditorDocument &) = delete;

    int count() const override;
    std::string line(int index) const override;
    void put(int index, std::string_view text) override;
    void remove(int index) override;
    void replaceAll(std::vector<std::string> lines) override;
    std::vector<std::string> blocks() const override;
    void setBlocks(std::vector<std::string> blocks) override;
    std::uint64_t wholeTextLength() const override;

    /// Gives the editor the keyboard focus.
    void focus();

    /// Groups the program's edits while it lives (nestable): puts and removes are collected
    /// into one edit of the editor, which lays out, reports the change and moves the caret only
    /// at revealChanges() and when the last batch ends. Keeps long live-mode runs fast.
    class Batch
    {
    public:
        explicit Batch(EditorDocument &document);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        EditorDocument &m_document;
    };

    /// Inside a batch: completes the edits collected so far, so the editor shows them, and
    /// moves the caret to the line changed last. Does nothing outside a batch.
    void revealChanges();

private:
    class ProgramEdit;

    QTextDocument &textDocument() const;
    void setText(const QString &text);
    void beginProgramEdit();
    void endProgramEdit();
    void openGroup();
    void closeGroup();
    void changed(int index);
    void moveCaretTo(int index);
    void noteUserChange(int from, int charsAdded);
    void storeUserTextAsBytes();

    QPlainTextEdit &m_editor;
    int m_programEditDepth = 0;
    int m_batchDepth = 0;
    QTextCursor m_groupCursor;
    bool m_groupOpen = false;
    int m_lastChanged = -1;
    bool m_normalizing = false;
    int m_userChangeFrom = -1;
    int m_userChangeTo = -1;
    QMetaObject::Connection m_changeConnection;
    QMetaObject::Connection m_changedConnection;
};
