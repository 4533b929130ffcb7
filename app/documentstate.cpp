/*
 * Holds the values the window shows and emits a change signal only when a flag or the status text
 * really differs, so repeating a value is silent.
 */
#include "documentstate.h"

#include "filenames.h"

namespace app {

DocumentState::DocumentState(QObject *parent) : QObject(parent), m_fileName(untitledFileName()) {}

void DocumentState::setCurrentFile(const QString &name)
{
    m_fileName = name;
    // The name has no signal of its own: listeners hear of it only through this text.
    setStatusText(u' ' + name);
}

void DocumentState::setModified(bool on)
{
    if (on == m_modified)
        return;
    m_modified = on;
    emit modifiedChanged(on);
}

void DocumentState::setUndoAvailable(bool on)
{
    if (on == m_undoAvailable)
        return;
    m_undoAvailable = on;
    emit undoAvailableChanged(on);
}

void DocumentState::setStatusText(const QString &text)
{
    if (text == m_statusText)
        return;
    m_statusText = text;
    emit statusTextChanged(text);
}

} // namespace app
