#include "commandlinefiles.h"

#include "programnames.h"
#include "qttranslation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <string_view>

namespace app {

namespace {

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Оптимизатор HTML-страниц."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ФАЙЛ"),
                                 QStringLiteral("Файлы, открываемые как в окне «Открыть»."),
                                 QStringLiteral("[ФАЙЛ...]"));
}

// An argument before "--" that asks only for a text: help or the version.
bool asksForText(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            return false;
        for (const std::string_view option :
             {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (argument == option)
                return true;
        }
    }
    return false;
}

} // namespace

void answerTextRequests(int argc, char **argv)
{
    if (!asksForText(argc, argv))
        return;
    // No display is needed to print a text, so no GUI application is made for it.
    QCoreApplication application(argc, argv);
    nameProgram();
    installRussianQtTexts(application);
    QCommandLineParser parser;
    describeOptions(parser);
    // An option unknown here may be one of Qt's own (-platform ...): the GUI application takes
    // those off, and commandLineFiles() then answers.
    if (!parser.parse(QCoreApplication::arguments()))
        return;
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp();
}

QStringList commandLineFiles(const QStringList &arguments)
{
    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(arguments);

    QStringList files;
    for (const QString &name : parser.positionalArguments())
        files << QFileInfo(name).absoluteFilePath();
    return files;
}

} // namespace app
