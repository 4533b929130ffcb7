#include "commandlinefiles.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace app {

QStringList commandLineFiles(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Оптимизатор HTML-страниц."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ФАЙЛ"),
                                 QStringLiteral("Файлы, открываемые как в окне «Открыть»."),
                                 QStringLiteral("[ФАЙЛ...]"));
    parser.process(arguments);

    QStringList files;
    for (const QString &name : parser.positionalArguments())
        files << QFileInfo(name).absoluteFilePath();
    return files;
}

} // namespace app
