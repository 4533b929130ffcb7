#pragma once

#include "workfolderclaim.h"

#include <QString>

#include <string>

namespace app {

/// The two work files of one running program: the undo snapshot "HTMLsave.$$$" and the
/// preview "HTMLview.htm", in the work folder or, when another running program holds that
/// folder, in a private subfolder of it (see WorkFolderClaim).
class WorkFiles
{
public:
    /// Claims `workFolder`, which ends with "/".
    explicit WorkFiles(const QString &workFolder);

    /// The folder that holds the two files, ending with "/".
    const QString &folder() const { return m_folder; }

    /// folder() + "HTMLsave.$$$".
    QString snapshotPath() const;

    /// folder() + "HTMLview.htm".
    QString previewPath() const;

    /// Deletes both files; a missing file is no error.
    void removeAll() const;

private:
    WorkFolderClaim m_claim;
    QString m_folder;
};

} // namespace app
