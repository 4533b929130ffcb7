#pragma once

#include <QString>
#include <QStringList>

class DocumentWindow;

namespace engine {
class DocumentLines;
}
namespace platform {
class UserPrompts;
}
namespace settings {
class SettingsStore;
}

/// The file commands of the main window: open (one file, or a batch with AutoStart), save,
/// save as, the save-changes question and the close request. Errors are left to the caller,
/// which shows them; a command then ends at the failing step and its earlier steps stand.
class FileCommands
{
public:
    FileCommands(DocumentWindow &window, engine::DocumentLines &document,
                 platform::UserPrompts &prompts, settings::SettingsStore &store)
        : m_window(window), m_document(document), m_prompts(prompts), m_store(store)
    {}

    /// The folder both dialogs start in.
    void setStartFolder(const QString &folder) { m_startFolder = folder; }
    const QString &startFolder() const { return m_startFolder; }

    /// The save-changes question when the document is modified; false when the pending
    /// operation is to be cancelled (Cancel, or Yes and then no save made).
    bool ConfirmSaveChanges();

    void FileOpen();
    void FileSave();
    void FileSaveAs();

private:
    void loadFile(const QString &path);
    void openOne(const QString &path);
    void processBatch(const QStringList &paths);

    DocumentWindow &m_window;
    engine::DocumentLines &m_document;
    platform::UserPrompts &m_prompts;
    settings::SettingsStore &m_store;
    QString m_startFolder;
};
