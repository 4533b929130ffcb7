/*
 * Keeps a fixed set of menu entries in step with the recent-file list in the settings store. The
 * menu holds no list of its own: adding and removing read the stored one, work out a new one and
 * pass it to saveList, and rebuild then refills the entries from the store. The menu is the parent
 * of this object and of the actions; the store must outlive both.
 */
#include "recentfilesmenu.h"

#include "filenames.h"
#include "settings/recentfiles.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace app {

namespace {

QString pathOf(const std::string &stored)
{
    return QFile::decodeName(QByteArray::fromStdString(stored));
}

// "&1 " to "&9 ", then "1&0 ": the access key is the entry's last digit.
QString captionOf(std::size_t number, const QString &path)
{
    QString digits = QString::number(number);
    digits.insert(digits.size() - 1, u'&');
    QString shown = path;
    // A single "&" in a menu text marks an access key, so those in the path are doubled to show as
    // themselves.
    shown.replace(u'&', QStringLiteral("&&"));
    return digits + u' ' + shown;
}

} // namespace

RecentFilesMenu::RecentFilesMenu(QMenu &menu, settings::SettingsStore &store,
                                 std::function<void(const QString &)> open)
    : QObject(&menu), m_menu(menu), m_store(store), m_open(std::move(open))
{
    // The entries are made once and only shown, hidden and renamed: an entry may be the very
    // action whose choice changes the list.
    for (std::size_t n = 1; n <= settings::kRecentFileCount; ++n) {
        QAction *entry = m_menu.addAction(QString());
        entry->setObjectName(QStringLiteral("menuRecentFile") + QString::number(n));
        // The path is read from the entry when it is chosen, not captured here, because rebuild
        // gives the same entry other paths.
        connect(entry, &QAction::triggered, this,
                [this, entry] { choose(entry->data().toString()); });
        m_entries.push_back(entry);
    }
    m_empty = m_menu.addAction(QStringLiteral("Список пуст"));
    m_empty->setObjectName(QStringLiteral("menuRecentEmpty"));
    m_empty->setEnabled(false);
    m_separator = m_menu.addSeparator();
    m_separator->setObjectName(QStringLiteral("menuRecentSeparator"));
    m_clear = m_menu.addAction(QStringLiteral("&Очистить список"));
    m_clear->setObjectName(QStringLiteral("menuRecentClear"));
    connect(m_clear, &QAction::triggered, this, &RecentFilesMenu::clear);
    connect(&m_menu, &QMenu::aboutToShow, this, &RecentFilesMenu::rebuild);
    // This comes last because rebuild uses the entries and the three actions made above.
    rebuild();
}

void RecentFilesMenu::add(const QString &path)
{
    saveList(settings::withRecentFile(settings::readRecentFiles(m_store), fileSystemName(path)));
}

void RecentFilesMenu::saveList(const std::vector<std::string> &files)
{
    try {
        settings::storeRecentFiles(m_store, files);
    } catch (const settings::SettingsError &) {
    }
    // Reading the store again, rather than showing `files`, keeps the menu true to what is stored
    // even after a refused write.
    rebuild();
}

void RecentFilesMenu::rebuild()
{
    const std::vector<std::string> files = settings::readRecentFiles(m_store);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        QAction *entry = m_entries[i];
        const bool used = i < files.size();
        const QString path = used ? pathOf(files[i]) : QString();
        entry->setData(path);
        entry->setText(used ? captionOf(i + 1, path) : QString());
        entry->setVisible(used);
    }
    m_empty->setVisible(files.empty());
    m_separator->setVisible(!files.empty());
    m_clear->setVisible(!files.empty());
}

void RecentFilesMenu::choose(const QString &path)
{
    m_open(path);
    // The list is read afresh because m_open may have changed it. `path` is the string made in the
    // entry's handler, so a rebuild meanwhile does not alter it.
    if (!QFileInfo(path).isFile())
        saveList(
            settings::withoutRecentFile(settings::readRecentFiles(m_store), fileSystemName(path)));
}

void RecentFilesMenu::clear()
{
    saveList({});
}

} // namespace app
