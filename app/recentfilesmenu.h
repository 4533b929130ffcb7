#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace settings {
class SettingsStore;
}

namespace app {

/// The "Недавние" submenu of "Файл": the last ten files opened or saved under a new name, most
/// recent first, as the settings file holds them (so windows side by side share one list; the
/// menu reads it again each time it opens). Choosing one hands its path to `open`; a file that
/// is then no longer there leaves the list. "Очистить список" empties it.
class RecentFilesMenu : public QObject
{
    Q_OBJECT

public:
    RecentFilesMenu(QMenu &menu, settings::SettingsStore &store,
                    std::function<void(const QString &)> open);

    /// Puts `path` first. A settings write that is refused leaves the list as it was, without
    /// a message: the list is a convenience, and the command that named the file goes on.
    void add(const QString &path);

private:
    void rebuild();
    void choose(const QString &path);
    void clear();
    void saveList(const std::vector<std::string> &files);

    QMenu &m_menu;
    settings::SettingsStore &m_store;
    std::function<void(const QString &)> m_open;
    std::vector<QAction *> m_entries;
    QAction *m_empty;
    QAction *m_separator;
    QAction *m_clear;
};

} // namespace app
