/*
 * Carries out the open, save, reread and batch commands, moving text between the disk and the
 * editor document and asking the user before unsaved text is replaced. Opening passes maybeSave()
 * and then openChosen(), which loads one file or hands several to processBatch(). Loads from disk
 * and saves both finish in remember(), whose stamp mayWriteOverDisk() and checkDisk() later
 * compare with the disk to notice outside changes. The target of a plain save is the name held in
 * m_state, so that name must be set before writeDocument() runs.
 */
#include "filecommands.h"

#include "documentstate.h"
#include "documentwindow.h"
#include "editordocument.h"
#include "engine/textblocks.h"
#include "filefilter.h"
#include "filenames.h"
#include "files/documentfile.h"
#include "files/pathtext.h"
#include "platform/userprompts.h"
#include "settings/settingskeys.h"
#include "settings/settingsstore.h"

#include <QFileInfo>
#include <QStringList>

namespace app {

namespace {

// The folder of a chosen file, up to and including its last "/".
QString folderOf(const QString &path)
{
    const std::string name = fileSystemName(path);
    return fromFileSystemName(files::folderOfPath(name));
}

} // namespace

// True means the caller may replace the text; Cancel, or a save that left changes unsaved, means
// it must stop.
bool FileCommands::maybeSave()
{
    if (!m_state.isModified())
        return true;
    const QString question = QStringLiteral("Сохранить изменения в ") + m_state.fileName() + u'?';
    switch (m_prompts.askYesNoCancel(question)) {
    case platform::Answer::Cancel:
        return false;
    case platform::Answer::No:
        return true;
    case platform::Answer::Yes:
        // save() may ask about a file changed on disk: keeping the text leaves the modified flag
        // set and stops the caller, while rereading clears it and lets the caller go on.
        save();
        // A Save As dialog cancelled after Yes saved nothing: going on would discard the
        // changes that the user asked to keep.
        return !m_state.isModified();
    }
    return false;
}

void FileCommands::open()
{
    if (!maybeSave())
        return;
    openChosen(m_prompts.openFileNames(m_startFolder, documentFileFilter()));
}

void FileCommands::openNamedFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Files named from outside would be rewritten in place by the batch without the user having
    // chosen them here: it runs only when the user agrees.
    if (paths.size() > 1 && m_window.isAutoStartOn() && QFileInfo(paths.constFirst()).isFile()) {
        const QString question = QStringLiteral("Файлов: ") + QString::number(paths.size()) +
                                 QStringLiteral(". Оптимизировать их и сохранить поверх прежних?");
        if (m_prompts.askYesNo(question) != platform::Answer::Yes)
            return;
    }
    if (!maybeSave())
        return;
    openChosen(paths);
}

// Callers must have passed maybeSave() first, because the modified flag is cleared here without
// another question.
void FileCommands::openChosen(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QString &first = paths.constFirst();
    if (!QFileInfo(first).isFile()) {
        m_prompts.notice(QStringLiteral("Невозможно открыть файл ") + first);
        return;
    }
    m_state.setModified(false);
    m_state.setUndoAvailable(false);
    m_store.writeText(settings::kIniDirKey, fileSystemName(folderOf(first)));

    if (paths.size() == 1) {
        openOne(first);
        return;
    }
    if (!m_window.isAutoStartOn()) {
        m_prompts.notice(QStringLiteral("Для пакетной обработки включите [x]АвтоСтарт"));
        return;
    }
    processBatch(paths);
}

// The encoding is chosen from the raw bytes and the request, and the document then keeps it for
// later saves. The file name, the modified flag and Undo are left to the callers.
void FileCommands::loadFile(const QString &path, engine::EncodingRequest request)
{
    const std::string bytes = files::readDocumentFile(fileSystemName(path));
    m_document.setBlocks(engine::splitIntoBlocks(bytes), engine::chooseEncoding(bytes, request));
    remember(path);
}

// Takes the file's present stamp as the known one and drops the stamp the user chose to keep over,
// which concerned an earlier state of the disk.
void FileCommands::remember(const QString &path)
{
    m_readStamp = stampOf(fileSystemName(path));
    m_keptOver.reset();
}

void FileCommands::showLoaded(const QString &path)
{
    m_window.focusEditor();
    m_state.setModified(false);
    m_state.setStatusText(u' ' + path + QStringLiteral(" загружен... "));
}

void FileCommands::openOne(const QString &path)
{
    loadFile(path);
    // Must precede showLoaded(): both set the status text, and the loaded message has to be the
    // one that stays.
    m_state.setCurrentFile(path);
    showLoaded(path);
    if (m_namedFileListener)
        m_namedFileListener(path);
    // Unlike in a batch, the result stays in the editor and is not saved here.
    if (m_window.isAutoStartOn())
        m_window.runOptimization();
}

void FileCommands::readAs(engine::TextEncoding encoding)
{
    const QString path = m_state.fileName();
    if (path == untitledFileName()) {
        // With no file to read again, the current text is turned back into its bytes and decoded
        // anew: bytes D0 90, two characters in Windows-1251, become the single letter А in UTF-8.
        m_document.setBlocks(m_document.blocks(), encoding);
        return;
    }
    if (!maybeSave())
        return;
    loadFile(path, encoding == engine::TextEncoding::Utf8 ? engine::EncodingRequest::Utf8
                                                          : engine::EncodingRequest::Windows1251);
    // As after an open: the snapshot of the last run belongs to the text just replaced.
    m_state.setUndoAvailable(false);
    showLoaded(path);
}

void FileCommands::processBatch(const QStringList &paths)
{
    {
        // The inner scope ends the long operation before the closing notice, since the window
        // takes no user input while one lasts.
        LongOperation operation(m_window);
        m_window.batchStarts();
        for (const QString &path : paths) {
            loadFile(path);
            m_state.setCurrentFile(path);
            // A run stopped by the text's size limit ends the batch; the status line says why.
            if (!m_window.runOptimization()) {
                // This early exit needs its own batchEnds() to match batchStarts(). The stopped
                // file is not saved; the files before it have already been through save().
                m_window.batchEnds();
                return;
            }
            // loadFile() has just taken the stamp, so this asks nothing unless the file changed on
            // disk during the run.
            save();
            m_window.keepPainted();
        }
        m_window.batchEnds();
    }
    m_prompts.notice(QStringLiteral("Оптимизация ") + QString::number(paths.size()) +
                     QStringLiteral("x файлов завершена"));
}

void FileCommands::save()
{
    if (m_state.fileName() == untitledFileName()) {
        saveAs();
        return;
    }
    if (!mayWriteOverDisk())
        return;
    writeDocument();
}

void FileCommands::writeDocument()
{
    files::saveDocument(m_document, fileSystemName(m_state.fileName()));
    // Taken after the write, so that the program's own save is not later mistaken for an outside
    // change.
    remember(m_state.fileName());
    m_state.setModified(false);
    m_state.setStatusText(u' ' + m_state.fileName() + QStringLiteral(" сохранен..."));
}

// A missing file cannot be reread, so that question offers only saving again, and any answer but
// Yes keeps the text unsaved. For a changed file, Yes overwrites, No rereads and Cancel keeps.
FileCommands::DiskChoice FileCommands::askAboutDisk(bool gone)
{
    const QString &path = m_state.fileName();
    if (gone) {
        const QString question =
            QStringLiteral("Файл %1 удалён с диска. Сохранить его заново?").arg(path);
        return m_prompts.askYesNo(question) == platform::Answer::Yes ? DiskChoice::Overwrite
                                                                     : DiskChoice::Keep;
    }
    const QString question = QStringLiteral("Файл %1 изменён на диске после того, как был "
                                            "прочитан. Перезаписать его или перечитать?")
                                 .arg(path);
    switch (m_prompts.askChoice(question, QStringLiteral("Перезаписать"),
                                QStringLiteral("Перечитать"))) {
    case platform::Answer::Yes:
        return DiskChoice::Overwrite;
    case platform::Answer::No:
        return DiskChoice::Reload;
    case platform::Answer::Cancel:
        break;
    }
    return DiskChoice::Keep;
}

// False means the caller must not write: the user either kept the text unsaved or had it replaced
// by rereading. An empty stamp is treated as a file gone from disk.
bool FileCommands::mayWriteOverDisk()
{
    const std::optional<FileStamp> now = stampOf(fileSystemName(m_state.fileName()));
    if (now == m_readStamp)
        return true;
    switch (askAboutDisk(!now)) {
    case DiskChoice::Overwrite:
        return true;
    case DiskChoice::Reload:
        reload();
        return false;
    case DiskChoice::Keep:
        // Only checkDisk() consults this, to avoid repeating its question; another save asks
        // again.
        m_keptOver = now;
        return false;
    }
    return false;
}

void FileCommands::checkDisk()
{
    const QString path = m_state.fileName();
    if (path == untitledFileName())
        return;
    const std::optional<FileStamp> now = stampOf(fileSystemName(path));
    // If stamp A was read, the disk now has B and the user chose to keep the text, later checks
    // stay silent while the disk has B; a new stamp C brings the question back.
    if (now == m_readStamp || (m_keptOver && *m_keptOver == now))
        return;
    switch (askAboutDisk(!now)) {
    case DiskChoice::Overwrite:
        // Writes directly, because going through save() would compare the stamps and ask the same
        // question again.
        writeDocument();
        return;
    case DiskChoice::Reload:
        reload();
        return;
    case DiskChoice::Keep:
        m_keptOver = now;
        return;
    }
}

// Drops unsaved changes without asking, as the user has just chosen to reread. The encoding in use
// is requested explicitly, so one picked through readAs() is kept.
void FileCommands::reload()
{
    const QString path = m_state.fileName();
    loadFile(path, m_document.encoding() == engine::TextEncoding::Utf8
                       ? engine::EncodingRequest::Utf8
                       : engine::EncodingRequest::Windows1251);
    // As after an open: the snapshot of the last run belongs to the text just replaced.
    m_state.setUndoAvailable(false);
    showLoaded(path);
}

void FileCommands::saveAs()
{
    const QString path =
        m_prompts.saveFileName(m_startFolder, documentFileFilter(), QStringLiteral("htm"));
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        const QString question = QStringLiteral("Перезаписать %1 ?").arg(path);
        if (m_prompts.askYesNo(question) != platform::Answer::Yes)
            return;
    }
    // writeDocument() would write to the old name still held in m_state. The new name is taken
    // over only after this write, so leaving either dialog earlier keeps the document tied to its
    // former file.
    files::saveDocument(m_document, fileSystemName(path));
    remember(path);
    m_state.setCurrentFile(path);
    m_state.setModified(false);
    if (m_namedFileListener)
        m_namedFileListener(path);
}

} // namespace app
