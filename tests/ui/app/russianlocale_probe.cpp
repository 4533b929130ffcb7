// Starts as the desktop program does under a locale that is not Russian and checks that Qt then
// speaks Russian (dates, sizes, numbers) while the environment and the C library's locale are the
// user's again. A process of its own: Qt settles its system locale once per process.
#include "app/russianlocale.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int failures = 0;

void expect(bool ok, const char *what, const QString &got)
{
    if (!ok) {
        std::fprintf(stderr, "%s: got \"%s\"\n", what, got.toUtf8().constData());
        ++failures;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // What the C library makes of the user's environment (it stays "C" when that locale is
    // not installed).
    const char *user = std::setlocale(LC_ALL, "");
    const std::string userCLocale = user != nullptr ? user : std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const QByteArray userLcAll = qgetenv("LC_ALL");

    app::useRussianLocale();
    QCoreApplication application(argc, argv);

    const QLocale system = QLocale::system();
    const QString date = system.toString(QDate(2026, 12, 24), QLocale::ShortFormat);
    expect(date == QStringLiteral("24.12.2026"), "short date", date);
    const QString size = system.formattedDataSize(20'000'000);
    expect(size.startsWith(QStringLiteral("19,07")), "file size", size);
    const QString number = QLocale().toString(1234.5, 'f', 1);
    expect(number == QStringLiteral("1\u00a0234,5"), "number", number);

    expect(qgetenv("LC_ALL") == userLcAll, "LC_ALL afterwards",
           QString::fromLocal8Bit(qgetenv("LC_ALL")));
    expect(!qEnvironmentVariableIsSet("LANGUAGE"), "LANGUAGE afterwards",
           QString::fromLocal8Bit(qgetenv("LANGUAGE")));
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    expect(cLocale == userCLocale, "C library locale", QString::fromStdString(cLocale));
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
