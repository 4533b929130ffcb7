#include "filedialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QString>
#include <QTreeView>

#include <algorithm>

namespace platform {

namespace {

// Room for a long name beside the size, type and date of a file and the side bar of places.
constexpr QSize kRoomyDialog(900, 540);

// Qt's dialog, in its "existing files" mode, refuses a name that it cannot find (with a box of
// its own), leaves such names out when several are typed, and greys out its Open button while
// one is typed.
class OpenDialog : public QFileDialog
{
public:
    OpenDialog(QWidget *parent, const QString &startFolder)
        : QFileDialog(parent, QString(), startFolder)
    {
        // Only the widget dialog lets a missing name through.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        m_name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (m_name != nullptr && open != nullptr) {
            // Connected after the dialog's own update of the button, so this one has the
            // last word while a name is being typed.
            connect(m_name, &QLineEdit::textChanged, open, [open](const QString &text) {
                if (!text.trimmed().isEmpty())
                    open->setEnabled(true);
            });
        }
    }

    /// After exec(): the files chosen.
    QStringList chosenFiles() const { return m_typed.isEmpty() ? selectedFiles() : m_typed; }

    void accept() override
    {
        const QStringList typed = typedFiles();
        const bool anyMissing = std::any_of(typed.cbegin(), typed.cend(), [](const QString &file) {
            return !QFileInfo::exists(file);
        });
        if (anyMissing) {
            m_typed = typed;
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    // The names in the name field, read as the dialog reads them: one name, or several each in
    // double quotes; "~" stands for the home folder, and relative names are taken in the
    // folder shown.
    QStringList typedFiles() const
    {
        const QString text = m_name != nullptr ? m_name->text() : QString();
        QStringList names;
        if (!text.contains(u'"')) {
            if (!text.isEmpty())
                names << text;
        } else {
            const QStringList pieces = text.split(u'"');
            for (qsizetype i = 1; i < pieces.size(); i += 2) {
                if (!pieces.at(i).isEmpty())
                    names << pieces.at(i);
            }
        }
        QStringList files;
        for (QString each : names) {
            if (each == u'~' || each.startsWith(QStringLiteral("~/")))
                each.replace(0, 1, QDir::homePath());
            files << (QFileInfo(each).isAbsolute() ? each : directory().absoluteFilePath(each));
        }
        return files;
    }

    QLineEdit *m_name = nullptr;
    QStringList m_typed;
};

void setFilter(QFileDialog &dialog, const QString &filter)
{
    // Set before the filters: the option decides how they are shown.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(filter);
}

// At its own size hint Qt's dialog cuts its columns ("19....MiB", "HT...nt"): the size, type
// and date columns fit their contents, the name takes the rest, and the dialog opens wide
// enough for all of them (within the screen). The places on the left show their whole names.
void showWholeColumns(QFileDialog &dialog)
{
    if (auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (places != nullptr && splitter != nullptr && splitter->count() == 2) {
        const int placesWidth = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                                places->verticalScrollBar()->sizeHint().width();
        splitter->setSizes({placesWidth, kRoomyDialog.width() - placesWidth});
    }
    QSize size = dialog.sizeHint().expandedTo(kRoomyDialog);
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
}

} // namespace

std::unique_ptr<QFileDialog> createFileDialog(QWidget *parent, const QString &startFolder,
                                              const QString &filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), startFolder);
    setFilter(*dialog, filter);
    showWholeColumns(*dialog);
    return dialog;
}

QStringList chooseFilesToOpen(QWidget *parent, const QString &startFolder, const QString &filter)
{
    OpenDialog dialog(parent, startFolder);
    setFilter(dialog, filter);
    showWholeColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenFiles();
}

} // namespace platform
