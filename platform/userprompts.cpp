/*
 * Puts questions, messages and file and font choices to the user in modal Qt dialogs, so each call
 * returns only once its dialog is closed. Message box buttons are reduced to an Answer, and a
 * cancelled file or font dialog gives an empty result. The dialogs use m_parent as their parent
 * window, except for notices, which have none. errorBoxText() composes the text of an error
 * beforehand, and errorBox() shows it without adding to it.
 */
#include "userprompts.h"

#include "filedialog.h"

#include "files/fileerror.h"
#include "files/filefault.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace platform {

namespace {

QString title()
{
    return QApplication::applicationName();
}

Answer toAnswer(int button)
{
    if (button == QMessageBox::Yes)
        return Answer::Yes;
    if (button == QMessageBox::No)
        return Answer::No;
    return Answer::Cancel;
}

Answer ask(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Question, title(), text, buttons, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // A box without Cancel leaves the choice to Qt, which takes the single No button for Escape,
    // so closing a Yes/No box gives Answer::No.
    if (buttons.testFlag(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    return toAnswer(box.exec());
}

} // namespace

// The period goes after the error text only: "Cannot open" with the reason "Access denied" gives
// "Cannot open." and, below it, "Access denied".
QString errorBoxText(const QString &errorText, const QString &reason)
{
    QString text = errorText + QLatin1Char('.');
    if (!reason.isEmpty())
        text += u'\n' + reason;
    return text;
}

QString errorBoxText(const std::exception &error)
{
    QString reason;
    // Other exceptions, and a FaultError whose fault is 0, leave the reason empty, so the box
    // shows a single line.
    if (const auto *fault = dynamic_cast<const files::FaultError *>(&error);
        fault != nullptr && fault->fault() != 0) {
        // The C library's words come in the locale's character set.
        reason = QString::fromLocal8Bit(files::faultReason(fault->fault()));
    }
    // what() is read as UTF-8, unlike the reason above.
    return errorBoxText(QString::fromStdString(error.what()), reason);
}

Answer WidgetUserPrompts::askYesNoCancel(const QString &text)
{
    return ask(m_parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

Answer WidgetUserPrompts::askYesNo(const QString &text)
{
    return ask(m_parent, text, QMessageBox::Yes | QMessageBox::No);
}

Answer WidgetUserPrompts::askChoice(const QString &text, const QString &yesText,
                                    const QString &noText)
{
    QMessageBox box(QMessageBox::Warning, title(), text, QMessageBox::NoButton, m_parent);
    QPushButton *yes = box.addButton(yesText, QMessageBox::AcceptRole);
    QPushButton *no = box.addButton(noText, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // With buttons of one's own the value of exec() says nothing useful, so the answer is taken
    // from the button clicked.
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Cancel;
}

void WidgetUserPrompts::notice(const QString &text)
{
    // A notice belongs to no window and sits in the middle of the screen.
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok);
    // The box needs its size before it can be centred: one of 400x200 on a free area of 1920x1080
    // at the origin goes to (959 - 199, 539 - 99) = (760, 440).
    box.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
}

void WidgetUserPrompts::errorBox(const QString &shownText)
{
    QMessageBox box(QMessageBox::Critical, title(), shownText, QMessageBox::Ok, m_parent);
    box.exec();
}

QStringList WidgetUserPrompts::openFileNames(const QString &startFolder, const QString &filter)
{
    return chooseFilesToOpen(m_parent, startFolder, filter);
}

QString WidgetUserPrompts::saveFileName(const QString &startFolder, const QString &filter,
                                        const QString &defaultSuffix)
{
    const auto dialog = createFileDialog(m_parent, startFolder, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type the name of a file that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // The check for an empty list also guards constFirst() below, which needs at least one entry.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

std::optional<QFont> WidgetUserPrompts::chooseFont(const QFont &initial)
{
    bool accepted = false;
    // getFont returns a font even when cancelled, so only `accepted` tells a choice from a
    // refusal.
    const QFont font = QFontDialog::getFont(&accepted, initial, m_parent);
    if (!accepted)
        return std::nullopt;
    return font;
}

} // namespace platform
