#include "keytyping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace testing_ui {

namespace {

/// The characters of `text`, a surrogate pair (an emoji, say) as one.
QStringList charactersOf(const QString &text)
{
    QStringList characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        characters << text.mid(i, length);
        i += length - 1;
    }
    return characters;
}

/// The key code Qt gives a character typed on a keyboard: the capital's code for letters
/// (Latin and Cyrillic alike), the character's own code otherwise.
int keyFor(const QString &character)
{
    const char32_t code = character.size() == 2
                              ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                              : character.at(0).unicode();
    if (QChar::isLetter(code))
        return static_cast<int>(QChar::toUpper(code));
    return static_cast<int>(code);
}

void sendCharacter(QWidget *target, const QString &character)
{
    QKeyEvent press(QEvent::KeyPress, keyFor(character), Qt::NoModifier, character);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, keyFor(character), Qt::NoModifier, character);
    QApplication::sendEvent(target, &release);
}

} // namespace

void typeText(const QString &text)
{
    for (const QString &character : charactersOf(text)) {
        QWidget *target = QApplication::focusWidget();
        if (target == nullptr) {
            ADD_FAILURE() << "no widget has the keyboard focus";
            return;
        }
        sendCharacter(target, character);
    }
}

void typeTextInto(QWidget *target, const QString &text)
{
    for (const QString &character : charactersOf(text))
        sendCharacter(target, character);
}

} // namespace testing_ui
