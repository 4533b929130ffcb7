#pragma once

namespace app {

/// Makes the program's locale Russian, as its texts are: Qt's dialogs show dates, sizes and
/// numbers the Russian way whatever the user's locale. Qt reads the system locale from the
/// environment once, at its first question, so the environment says Russian only for that
/// question; then it is the user's again, for the C library (which the QApplication sets from
/// it) and for the programs started from here (the browser). Called before the QApplication
/// exists, while no other thread reads the environment.
void useRussianLocale();

} // namespace app
