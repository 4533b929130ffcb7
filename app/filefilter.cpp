/*
 * Supplies the file dialogs' filter, its entries parted by two semicolons as Qt expects.
 */
#include "filefilter.h"

#include <QString>

namespace app {

QString documentFileFilter()
{
    return QStringLiteral("HTML файлы (*.htm; *.html) (*.htm *.html);;"
                          "SHTML файлы (*.shtm; *.shtml) (*.shtm *.shtml);;"
                          "Все файлы (*.*) (*)");
}

} // namespace app
