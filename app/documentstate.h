#pragma once

#include <QObject>
#include <QString>

namespace app {

/// What the main window shows of its document, held apart from the widgets that show it: the
/// file it belongs to ("Untitled" while none), whether it was changed since it was loaded or
/// saved, whether the last run can be undone, and the status line's text. The window renders
/// it: the Save pair follows `modified`, the Undo pair `undoAvailable`.
class DocumentState : public QObject
{
    Q_OBJECT

public:
    explicit DocumentState(QObject *parent = nullptr);

    const QString &fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    bool isUndoAvailable() const { return m_undoAvailable; }
    const QString &statusText() const { return m_statusText; }

    /// Names the document's file and shows " " followed by the name in the status line.
    void setCurrentFile(const QString &name);
    void setModified(bool on);
    void setUndoAvailable(bool on);
    void setStatusText(const QString &text);

signals:
    void modifiedChanged(bool on);
    void undoAvailableChanged(bool on);
    void statusTextChanged(const QString &text);

private:
    QString m_fileName;
    bool m_modified = false;
    bool m_undoAvailable = false;
    QString m_statusText;
};

} // namespace app
