// Quorvel: the desktop program. Builds the real collaborators, creates the main window and
// then the options dialog (which reads its settings from the window's store), and runs.
#include "mainwindow.h"
#include "optionsdialog/optionsdialog.h"
#include "platform/shell.h"
#include "platform/userprompts.h"
#include "qttranslation.h"
#include "settings/programlocations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    app::installRussianQtTexts(application);

    const settings::ProgramLocations locations = settings::locateProgramFiles();
    settings::prepareFolders(locations);
    platform::WidgetUserPrompts prompts;
    platform::DesktopShell shell;

    app::MainWindow mainForm(prompts, shell, locations);
    prompts.setParent(&mainForm);
    optionsdialog::OptionsDialog optionsBox(mainForm.settingsStore(), prompts, &mainForm);
    mainForm.setOptions(optionsBox, [&optionsBox] { optionsBox.exec(); });

    mainForm.show();
    return application.exec();
}
