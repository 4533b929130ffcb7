/*
 * Passes a run's requests on to the window, the document and the work files, which it holds by
 * reference and which must outlive it. Text from the engine comes as CP1251 bytes and is decoded
 * before display. Progress is dropped unless the window says a repaint is due.
 */
#include "windowrunhost.h"

#include "documentwindow.h"
#include "editordocument.h"
#include "engine/documentfile.h"
#include "engine/runtexts.h"
#include "platform/cp1251codec.h"
#include "workfiles.h"

#include <QFile>

void WindowRunHost::focusEditor()
{
    m_window.focusEditor();
}

void WindowRunHost::setUndoEnabled(bool on)
{
    m_window.setUndoPairEnabled(on);
}

void WindowRunHost::writeSnapshot(const engine::DocumentLines &document)
{
    engine::saveDocument(document, QFile::encodeName(m_workFiles.snapshotPath()).toStdString());
}

void WindowRunHost::setStatusText(std::string_view text)
{
    m_window.setStatusText(platform::decodeCp1251(text));
}

void WindowRunHost::showProgress(int lineCount, int index)
{
    // Between repaints nobody could see the text, and the summary replaces it at the end.
    if (!m_window.isRepaintDue())
        return;
    m_document.revealChanges();
    m_window.setStatusText(platform::decodeCp1251(engine::progressText(lineCount, index)));
    m_window.keepPainted();
}
