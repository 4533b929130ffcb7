#pragma once

#include <QString>

#include <utility>

/// The two work files in the program's folder: the undo snapshot "HTMLsave.$$$" and the
/// preview "HTMLview.htm".
class WorkFiles
{
public:
    /// `programFolder` ends with "/".
    explicit WorkFiles(QString programFolder) : m_programFolder(std::move(programFolder)) {}

    const QString &programFolder() const { return m_programFolder; }

    /// ProgramFolder + "HTMLsave.$$$".
    QString snapshotPath() const;

    /// ProgramFolder + "HTMLview.htm".
    QString previewPath() const;

    /// Deletes both files; a missing file is no error.
    void removeAll() const;

private:
    QString m_programFolder;
};
