#pragma once

class QCoreApplication;

namespace app {

/// Qt's own texts (the standard buttons of the message boxes, the file and font dialogs) in
/// Russian, like the rest of the program, when Qt's translations are installed; otherwise
/// they stay as Qt has them.
void installRussianQtTexts(QCoreApplication &application);

} // namespace app
