/*
 * Builds one QIcon from PNG resources in eight square sizes, so that Qt can pick a fitting one.
 */
#include "programicon.h"

#include <QString>

namespace app {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/quorvel/icon/%1x%1/apps/org.quorvel.Quorvel.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

} // namespace app
