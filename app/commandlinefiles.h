#pragma once

#include <QStringList>

namespace app {

/// The files named on the desktop program's command line (`quorvel [FILE...]`), as full paths
/// in the order given; relative names are taken in the current folder. `arguments` starts with
/// the program's name, as QCoreApplication::arguments(). "-h"/"--help" and "-v"/"--version"
/// print their text and end the program, as does an unknown option (with exit status 1);
/// after "--" every argument is a file.
QStringList commandLineFiles(const QStringList &arguments);

} // namespace app
