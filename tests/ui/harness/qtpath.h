#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace testing_ui {

/// A file-system path as Qt spells it.
inline QString qtPath(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace testing_ui
