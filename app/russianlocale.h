#pragma once

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

namespace app {

/// Makes the program's locale Russian, as its texts are: Qt's dialogs show dates, sizes and
/// numbers the Russian way whatever the user's locale. Qt reads the system locale from the
/// environment once, so the environment says Russian while the application starts; after
/// that the environment and the C library's locale are the user's again, for the programs
/// started from here (the browser).
class RussianLocale
{
public:
    /// Before the QApplication exists.
    RussianLocale();
    /// Once the QApplication exists.
    void settle();

private:
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_userEnvironment;
};

} // namespace app
