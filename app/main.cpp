// Quorvel: the desktop program. Builds the real collaborators, creates the main window and
// then the options dialog (which reads its settings from the window's store), opens the files
// named on the command line, and runs.
#include "commandlinefiles.h"
#include "mainwindow.h"
#include "optionsdialog/optionsdialog.h"
#include "platform/runtimefolder.h"
#include "platform/shell.h"
#include "platform/userprompts.h"
#include "programicon.h"
#include "programnames.h"
#include "qttranslation.h"
#include "russianlocale.h"
#include "settings/programlocations.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    app::useRussianLocale();
    // --help and --version end the program here, before anything needs a display.
    app::answerTextRequests(argc, argv);
    const settings::ProgramLocations locations = settings::locateProgramFiles();
    settings::prepareFolders(locations);
    platform::nameRuntimeFolder(locations.workFolder);

    QApplication application(argc, argv);
    app::nameProgram();
    QApplication::setWindowIcon(app::programIcon());
    app::installRussianQtTexts(application);
    // Options left for the GUI application's arguments, unknown ones, end the program here.
    const QStringList files = app::commandLineFiles(QApplication::arguments());

    platform::WidgetUserPrompts prompts;
    platform::DesktopShell shell;

    app::MainWindow mainForm(prompts, shell, locations);
    prompts.setParent(&mainForm);
    optionsdialog::OptionsDialog optionsBox(mainForm.settingsStore(), prompts, &mainForm);
    // A run uses what the settings file holds, also when another window changed it a moment ago.
    mainForm.setOptions(
        [&optionsBox] {
            optionsBox.followSettingsFile();
            return optionsBox.options();
        },
        [&optionsBox] { optionsBox.exec(); });
    QObject::connect(&optionsBox, &optionsdialog::OptionsDialog::settingsNote, &mainForm,
                     &app::MainWindow::showStatusNote);

    mainForm.show();
    if (!files.isEmpty())
        QTimer::singleShot(0, &mainForm, [&mainForm, &files] { mainForm.openFiles(files); });
    return application.exec();
}
