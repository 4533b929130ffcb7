#include "keytyping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace testing_ui {

namespace {

/// The key code Qt gives a character typed on a keyboard: the capital's code for letters
/// (Latin and Cyrillic alike), the character's own code otherwise.
int keyFor(QChar c)
{
    if (c.isLetter())
        return c.toUpper().unicode();
    return c.unicode();
}

void sendCharacter(QWidget *target, QChar c)
{
    const QString text(c);
    QKeyEvent press(QEvent::KeyPress, keyFor(c), Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, keyFor(c), Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

void typeText(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        if (target == nullptr) {
            ADD_FAILURE() << "no widget has the keyboard focus";
            return;
        }
        sendCharacter(target, c);
    }
}

void typeTextInto(QWidget *target, const QString &text)
{
    for (const QChar c : text)
        sendCharacter(target, c);
}

} // namespace testing_ui
