#pragma once

#include "engine/runhost.h"

class DocumentWindow;
class EditorDocument;
class WorkFiles;

/// The main window as the host of an optimization run: the editor's focus, the Undo pair,
/// the snapshot in the program's folder and the status line, which follows the progress
/// every 100 ms (with the editor, in live mode) instead of at every line.
class WindowRunHost : public engine::RunHost
{
public:
    WindowRunHost(DocumentWindow &window, EditorDocument &document, const WorkFiles &workFiles)
        : m_window(window), m_document(document), m_workFiles(workFiles)
    {}

    void focusEditor() override;
    void setUndoEnabled(bool on) override;
    void writeSnapshot(const engine::DocumentLines &document) override;
    void setStatusText(std::string_view text) override;
    void showProgress(int lineCount, int index) override;

private:
    DocumentWindow &m_window;
    EditorDocument &m_document;
    const WorkFiles &m_workFiles;
};
