/*
 * Sets the application-wide names, which Qt keeps as static state, so no application object is
 * passed in.
 */
#include "programnames.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace app {

void nameProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
}

} // namespace app
