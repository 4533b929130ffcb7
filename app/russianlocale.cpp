/*
 * Switches Qt to Russian by changing two environment variables for a moment. The steps must keep
 * their order: save the user's values, set Russian ones, make Qt read them, then restore.
 */
#include "russianlocale.h"

#include <QByteArray>
#include <QLocale>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace app {

void useRussianLocale()
{
    std::vector<std::pair<const char *, std::optional<QByteArray>>> userEnvironment;
    for (const char *name : {"LC_ALL", "LANGUAGE"}) {
        // An empty optional means the variable was unset, which differs from set but empty; the
        // restoring loop unsets only the former.
        std::optional<QByteArray> value;
        if (qEnvironmentVariableIsSet(name))
            value = qgetenv(name);
        userEnvironment.emplace_back(name, value);
    }
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANGUAGE", "ru");
    // The first question settles Qt's system locale for the rest of the run.
    (void)QLocale::system().name();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const auto &[name, value] : userEnvironment) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

} // namespace app
