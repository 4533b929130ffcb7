#pragma once

#include <QStringList>

namespace app {

/// Before any application object exists: when the command line asks for help ("-h",
/// "--help", "--help-all") or the version ("-v", "--version") before any "--", prints that
/// text and ends the program with exit status 0, with no display needed. Returns otherwise,
/// also when the line holds an option unknown here (one of Qt's own, or a wrong one), which
/// commandLineFiles() then meets.
void answerTextRequests(int argc, char **argv);

/// The files named on the desktop program's command line (`quorvel [FILE...]`), as full paths
/// in the order given; relative names are taken in the current folder. `arguments` starts with
/// the program's name, as QCoreApplication::arguments(). "-h"/"--help" and "-v"/"--version"
/// print their text and end the program, as does an unknown option (with exit status 1);
/// after "--" every argument is a file.
QStringList commandLineFiles(const QStringList &arguments);

} // namespace app
