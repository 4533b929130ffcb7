/*
 * Turns notices about the settings file or its folder into mayHaveChanged, first renewing the
 * file's own watch if a rename or deletion ended it.
 */
#include "settingsfilewatcher.h"

#include <QFile>
#include <QFileInfo>

namespace optionsdialog {

SettingsFileWatcher::SettingsFileWatcher(const std::string &path, QObject *parent)
    : QObject(parent), m_path(QFile::decodeName(QByteArray::fromStdString(path)))
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    watchFile();
    const auto changed = [this] {
        watchFile();
        emit mayHaveChanged();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
}

// A file that does not exist yet is skipped; its creation changes the folder, which leads here
// again.
void SettingsFileWatcher::watchFile()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

} // namespace optionsdialog
