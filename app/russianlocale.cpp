#include "russianlocale.h"

#include <QLocale>
#include <QtGlobal>

#include <clocale>

namespace app {

namespace {

constexpr const char *kVariables[] = {"LC_ALL", "LANGUAGE"};

} // namespace

RussianLocale::RussianLocale()
{
    for (const char *name : kVariables) {
        std::optional<QByteArray> value;
        if (qEnvironmentVariableIsSet(name))
            value = qgetenv(name);
        m_userEnvironment.emplace_back(name, value);
    }
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANGUAGE", "ru");
}

void RussianLocale::settle()
{
    // The first question settles Qt's system locale for the rest of the run.
    (void)QLocale::system().name();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const auto &[name, value] : m_userEnvironment) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    std::setlocale(LC_ALL, "");
}

} // namespace app
