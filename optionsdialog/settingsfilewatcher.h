#pragma once

#include <QFileSystemWatcher>
#include <QObject>

#include <string>

namespace optionsdialog {

/// Tells when the settings file may have changed on disk: written in place, replaced by a
/// rename (as every save does, which ends a plain watch on the file), made or deleted. It
/// watches the file and its folder, so a change in the folder's other files is told too: the
/// listener compares what it reads.
class SettingsFileWatcher : public QObject
{
    Q_OBJECT

public:
    SettingsFileWatcher(const std::string &path, QObject *parent = nullptr);

signals:
    void mayHaveChanged();

private:
    void watchFile();

    QFileSystemWatcher m_watcher;
    QString m_path;
};

} // namespace optionsdialog
