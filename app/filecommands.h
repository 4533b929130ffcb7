#pragma once

#include "engine/textencoding.h"
#include "filestamp.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <functional>

namespace platform {
class UserPrompts;
}
namespace settings {
class SettingsStore;
}

namespace app {

class DocumentState;
class DocumentWindow;
class EditorDocument;

/// The file commands of the main window: open (one file, or a batch with AutoStart), save,
/// save as, reading the document again in another encoding, the save-changes question and the
/// close request. Errors are left to the caller,
/// which shows them; a command then ends at the failing step and its earlier steps stand.
class FileCommands
{
public:
    FileCommands(DocumentWindow &window, EditorDocument &document, DocumentState &state,
                 platform::UserPrompts &prompts, settings::SettingsStore &store)
        : m_window(window), m_document(document), m_state(state), m_prompts(prompts), m_store(store)
    {}

    /// The folder both dialogs start in.
    void setStartFolder(const QString &folder) { m_startFolder = folder; }
    const QString &startFolder() const { return m_startFolder; }

    /// Called with the path when one file has been opened (before AutoStart's run) and when
    /// the document has been saved under a new name; not for the files of a batch.
    void setNamedFileListener(std::function<void(const QString &)> listener)
    {
        m_namedFileListener = std::move(listener);
    }

    /// The save-changes question when the document is modified; false when the pending
    /// operation is to be cancelled (Cancel, or Yes and then no save made).
    bool maybeSave();

    void open();
    /// Files named outside the Open dialog (the command line, a drop on the window), opened
    /// as if they had been chosen in it, after the same save-changes question. A batch (several
    /// files, AutoStart on) first asks whether to optimize and save that many files in place;
    /// No leaves everything as it was.
    void openNamedFiles(const QStringList &paths);
    /// Saves over the document's file. When that file changed or went away on disk since the
    /// document read or wrote it, first asks whether to overwrite it, read it again (the
    /// document's changes are dropped) or cancel the save.
    void save();
    void saveAs();

    /// Reads the document's file again as `encoding`, after the save-changes question; an
    /// untitled document has its text's bytes read as `encoding` instead, nothing lost.
    void readAs(engine::TextEncoding encoding);

    /// For the window regaining the focus: when the document's file was changed or deleted on
    /// disk since the document read or wrote it, the question of a save over it (see save()),
    /// asked once for each such version of the file; Overwrite writes the document at once.
    void checkDisk();

private:
    enum class DiskChoice { Overwrite, Reload, Keep };
    /// The question about the document's file that changed (`gone` false) or went away on disk:
    /// overwrite, reload or cancel; a file that went away can only be written again or left.
    DiskChoice askAboutDisk(bool gone);
    /// Before a save over the document's file: true when it is as the document read or wrote
    /// it, or the user chose to overwrite it; Reload reads it again and ends the save.
    bool mayWriteOverDisk();
    /// Reads the document's file again, as it now is, in the document's encoding.
    void reload();
    void writeDocument();
    /// Notes the file's version that the document now holds.
    void remember(const QString &path);

    /// Loads the file in the encoding that its bytes call for, or in `request`.
    void loadFile(const QString &path,
                  engine::EncodingRequest request = engine::EncodingRequest::Auto);
    /// The open command from the files chosen on: the existence check, then one file or a batch.
    void openChosen(const QStringList &paths);
    void showLoaded(const QString &path);
    void openOne(const QString &path);
    void processBatch(const QStringList &paths);

    DocumentWindow &m_window;
    EditorDocument &m_document;
    DocumentState &m_state;
    platform::UserPrompts &m_prompts;
    settings::SettingsStore &m_store;
    QString m_startFolder;
    // The document's file as the document last read or wrote it (nothing: no file there), and
    // a later version that the user chose to keep editing over.
    std::optional<FileStamp> m_readStamp;
    std::optional<std::optional<FileStamp>> m_keptOver;
    std::function<void(const QString &)> m_namedFileListener;
};

} // namespace app
