/*
 * Names the snapshot and preview files inside the claimed folder and deletes them on request.
 */
#include "workfiles.h"

#include "filenames.h"

#include <QFile>

namespace app {

// m_claim must stay declared before m_folder, which is initialized from the folder it obtained.
WorkFiles::WorkFiles(const QString &workFolder)
    : m_claim(fileSystemName(workFolder)), m_folder(fromFileSystemName(m_claim.folder()))
{}

QString WorkFiles::snapshotPath() const
{
    return m_folder + QStringLiteral("HTMLsave.$$$");
}

QString WorkFiles::previewPath() const
{
    return m_folder + QStringLiteral("HTMLview.htm");
}

void WorkFiles::removeAll() const
{
    QFile::remove(previewPath());
    QFile::remove(snapshotPath());
}

} // namespace app
