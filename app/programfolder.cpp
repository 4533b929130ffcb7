/*
 * Cuts an executable's path down to its folder and decodes those file-system bytes into a QString.
 */
#include "programfolder.h"

#include "engine/pathtext.h"

#include <QByteArray>
#include <QFile>

QString programFolderOf(std::string_view executablePath)
{
    const std::string_view folder = engine::folderOfPath(executablePath);
    return QFile::decodeName(QByteArray(folder.data(), static_cast<qsizetype>(folder.size())));
}
