#pragma once

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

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

/// The path that the file system spells as `name`: the reverse of fileSystemName.
inline QString fromFileSystemName(std::string_view name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace app
