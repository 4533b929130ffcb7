// Error boxes: the first line as before, the system's reason on a second line, worded by the C
// library in the user's language.
#include "mainwindowfixture.h"

#include <QAction>
#include <QFile>

#include <clocale>
#include <ostream>
#include <string>

using Kind = testing_ui::ScriptedPrompts::Kind;

namespace {

// The C library's messages in one locale for the scope's lifetime.
class MessageLocale
{
public:
    // setlocale() with a null name returns a pointer to storage that a later call may overwrite,
    // so the old name is copied into a std::string before the switch.
    explicit MessageLocale(const char *name)
        : m_previous(std::setlocale(LC_MESSAGES, nullptr)),
          m_language(qEnvironmentVariableIsSet("LANGUAGE")), m_languageValue(qgetenv("LANGUAGE"))
    {
        // GNU gettext prefers LANGUAGE to LC_MESSAGES, so a value left in the environment could
        // give the ru_RU.UTF-8 row its messages in some third language.
        qunsetenv("LANGUAGE");
        m_ok = std::setlocale(LC_MESSAGES, name) != nullptr;
    }
    ~MessageLocale()
    {
        std::setlocale(LC_MESSAGES, m_previous.c_str());
        // Put back only if it was set before: an unset variable must not come back as an empty
        // one.
        if (m_language)
            qputenv("LANGUAGE", m_languageValue);
    }
    // False when setlocale() did not accept the name. The locale is then still the old one, and
    // the tests skip.
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_language;
    QByteArray m_languageValue;
    bool m_ok = false;
};

struct Reasons
{
    const char *locale;
    QString notADirectory;
    QString noSuchFile;
};

// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Reasons.
void PrintTo(const Reasons &reasons, std::ostream *out)
{
    *out << reasons.locale;
}

} // namespace

class ErrorReasonsTest : public MainWindowTest, public ::testing::WithParamInterface<Reasons>
{
};

TEST_P(ErrorReasonsTest, FileAndSettingsErrorsGiveTheSystemsReasonOnASecondLine)
{
    const MessageLocale locale(GetParam().locale);
    if (!locale.ok())
        GTEST_SKIP() << GetParam().locale << " is not installed (scripts/setup.sh makes it)";
    // A path below a regular file fails with ENOTDIR, for root as well, while the missing name
    // fails with ENOENT: two different reasons in one test.
    page("plain", "not a folder");
    const QString underFile = path(QStringLiteral("plain/page.htm"));
    const QString first = page("one.htm", "<p>1</p>");
    const QString missing = path(QStringLiteral("gone.htm"));
    createWindow();

    prompts.saveResults.push_back(underFile);
    trigger("menuFileSaveAs");
    // With auto-start on, two names make a batch, which opens the first and fails on the second.
    turnAutoStartOn();
    prompts.openResults.push_back({first, missing});
    trigger("menuFileOpen");

    ASSERT_EQ(prompts.texts(Kind::Error),
              (QStringList{QStringLiteral("Cannot create file ") + underFile + u'.',
                           QStringLiteral("Cannot open file ") + missing + u'.'}));
    QStringList reasons;
    for (const auto &record : prompts.records) {
        if (record.kind == Kind::Error)
            reasons << record.reason;
    }
    EXPECT_EQ(reasons, (QStringList{GetParam().notADirectory, GetParam().noSuchFile}));
}

TEST_P(ErrorReasonsTest, ASettingsWriteErrorGivesItsReason)
{
    const MessageLocale locale(GetParam().locale);
    if (!locale.ok())
        GTEST_SKIP() << GetParam().locale << " is not installed (scripts/setup.sh makes it)";
    page("plain", "not a folder");
    const QString underFile = path(QStringLiteral("plain/quorvel.ini"));
    // Creating the window already writes the settings, so the error box is there before any
    // command is given.
    createWindow(programFolder(), underFile);

    ASSERT_EQ(prompts.records.size(), 1u);
    EXPECT_EQ(prompts.records[0].text, QStringLiteral("Unable to write to ") + underFile + u'.');
    EXPECT_EQ(prompts.records[0].reason, GetParam().notADirectory);
}

INSTANTIATE_TEST_SUITE_P(Locales, ErrorReasonsTest,
                         ::testing::Values(Reasons{"C", QStringLiteral("Not a directory"),
                                                   QStringLiteral("No such file or directory")},
                                           Reasons{
                                               "ru_RU.UTF-8", QStringLiteral("Это не каталог"),
                                               QStringLiteral("Нет такого файла или каталога")}),
                         [](const ::testing::TestParamInfo<Reasons> &row) {
                             // Test names may hold only letters, digits and underscores, so the
                             // locale name, with its dot and hyphen, cannot serve as one.
                             return row.index == 0 ? std::string("English")
                                                   : std::string("Russian");
                         });
