#pragma once

#include <QString>

class QWidget;

namespace testing_ui {

/// Types `text` one character at a time (a surrogate pair is one), each as a key press and
/// release carrying the character, into the widget that has the keyboard focus at that moment (so
/// an editor that the first key opens receives the rest). Works for Cyrillic, which
/// QTest::keyClicks cannot send. Reports a test failure when no widget has the focus.
void typeText(const QString &text);

/// The same, every character sent to `target` whatever has the focus.
void typeTextInto(QWidget *target, const QString &text);

} // namespace testing_ui
