#include "filedialog.h"

#include <QString>

namespace platform {

std::unique_ptr<QFileDialog> createFileDialog(QWidget *parent, const QString &startFolder,
                                              const QString &filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), startFolder);
    // Set before the filters: the option decides how they are shown.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(filter);
    return dialog;
}

} // namespace platform
