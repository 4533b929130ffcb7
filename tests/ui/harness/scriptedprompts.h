#pragma once

#include "platform/userprompts.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace testing_ui {

/// UserPrompts that answers from queues filled by the test and records every prompt shown.
/// An unexpected prompt (empty queue) answers Cancel / cancels the dialog and is recorded.
class ScriptedPrompts : public platform::UserPrompts
{
public:
    enum class Kind { YesNoCancel, YesNo, Choice, Notice, Error, OpenFiles, SaveFile, Font };

    struct Record
    {
        Kind kind;
        QString text; ///< the question, notice or error text; the start folder for dialogs
        QString filter;
        /// An error box's lines after its first (the system's reason), kept apart so that the
        /// first line compares on its own.
        QString reason;
    };

    std::deque<platform::Answer> answers;
    std::deque<QStringList> openResults;
    std::deque<QString> saveResults;
    std::deque<std::optional<QFont>> fontResults;
    std::vector<Record> records;
    QString lastDefaultSuffix;
    QFont lastInitialFont;

    platform::Answer askYesNoCancel(const QString &text) override;
    platform::Answer askYesNo(const QString &text) override;
    /// Records the buttons' texts as the filter, "yes|no".
    platform::Answer askChoice(const QString &text, const QString &yesText,
                               const QString &noText) override;
    void notice(const QString &text) override;
    void errorBox(const QString &shownText) override;
    QStringList openFileNames(const QString &startFolder, const QString &filter) override;
    QString saveFileName(const QString &startFolder, const QString &filter,
                         const QString &defaultSuffix) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;

    /// The texts of the records of one kind, in order; for error boxes their first lines.
    QStringList texts(Kind kind) const;
};

} // namespace testing_ui
