#include "filefilter.h"

#include <QString>

QString documentFileFilter()
{
    return QStringLiteral("HTML файлы (*.htm; *.html) (*.htm *.html);;"
                          "SHTML файлы (*.shtm; *.shtml) (*.shtm *.shtml);;"
                          "Все файлы (*.*) (*)");
}
