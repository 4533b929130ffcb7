#include "programfolder.h"

#include <QByteArray>
#include <QFile>

QString programFolderOf(std::string_view executablePath)
{
    const QString path = QFile::decodeName(
        QByteArray(executablePath.data(), static_cast<qsizetype>(executablePath.size())));
    return path.left(path.lastIndexOf(u'/') + 1);
}
