#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class QWidget;

namespace platform {

enum class Answer { Yes, No, Cancel };

/// The program's questions, notices, error boxes and file and font dialogs. The program uses
/// the widget implementation; tests answer through a scripted one.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    /// Question box titled "Quorvel", question icon, Yes/No/Cancel, Yes the default.
    virtual Answer askYesNoCancel(const QString &text) = 0;

    /// Question box titled "Quorvel", question icon, Yes/No, Yes the default.
    virtual Answer askYesNo(const QString &text) = 0;

    /// Question box titled "Quorvel", warning icon, three buttons: `yesText` (Answer::Yes),
    /// `noText` (Answer::No) and "Отмена" (Answer::Cancel, the default, also Escape).
    virtual Answer askChoice(const QString &text, const QString &yesText,
                             const QString &noText) = 0;

    /// Notice: the text and one "OK" button, no icon, titled "Quorvel".
    virtual void notice(const QString &text) = 0;

    /// Error box: `shownText` (see errorBoxText) with an error icon and "OK".
    virtual void errorBox(const QString &shownText) = 0;

    /// Open dialog allowing several files; the chosen full paths, empty when cancelled. A typed
    /// name comes back even when no such file exists.
    /// `filter` is read as by createFileDialog (filedialog.h).
    virtual QStringList openFileNames(const QString &startFolder, const QString &filter) = 0;

    /// Save dialog; `defaultSuffix` is added to a typed name without one. Empty when
    /// cancelled. The dialog itself does not ask before replacing a file.
    virtual QString saveFileName(const QString &startFolder, const QString &filter,
                                 const QString &defaultSuffix) = 0;

    /// Font dialog opening with `initial`; nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const QFont &initial) = 0;
};

/// What an error box shows for an error: its text followed by "."; when the system gave a
/// reason for it, that reason on a second line.
QString errorBoxText(const QString &errorText, const QString &reason = {});

/// What an error box shows for `error`: its what(), and for a files::FaultError the fault's
/// reason as the C library words it in the user's language (strerror under their locale).
QString errorBoxText(const std::exception &error);

/// UserPrompts through Qt's message boxes and dialogs, owned by `parent`'s window.
class WidgetUserPrompts : public UserPrompts
{
public:
    explicit WidgetUserPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    Answer askYesNoCancel(const QString &text) override;
    Answer askYesNo(const QString &text) override;
    Answer askChoice(const QString &text, const QString &yesText, const QString &noText) override;
    void notice(const QString &text) override;
    void errorBox(const QString &shownText) override;
    QStringList openFileNames(const QString &startFolder, const QString &filter) override;
    QString saveFileName(const QString &startFolder, const QString &filter,
                         const QString &defaultSuffix) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;

private:
    QWidget *m_parent;
};

} // namespace platform
