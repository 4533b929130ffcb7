#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace app {

/// The name a document has until it is saved under one of its own.
inline const QString &untitledFileName()
{
    static const QString name = QStringLiteral("Untitled");
    return name;
}

/// A path as the file system spells it, for the plain C++ core.
inline std::string fileSystemName(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace app
