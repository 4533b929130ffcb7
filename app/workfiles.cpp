#include "workfiles.h"

#include <QFile>

QString WorkFiles::snapshotPath() const
{
    return m_programFolder + QStringLiteral("HTMLsave.$$$");
}

QString WorkFiles::previewPath() const
{
    return m_programFolder + QStringLiteral("HTMLview.htm");
}

void WorkFiles::removeAll() const
{
    QFile::remove(previewPath());
    QFile::remove(snapshotPath());
}
