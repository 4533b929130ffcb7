#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testing_ui {

/// A fresh folder for one test, removed afterwards; path() ends without a separator.
class TempFolder
{
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace testing_ui
