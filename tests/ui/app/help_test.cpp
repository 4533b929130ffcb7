// The manual behind "?" → "Справка".
#include "mainwindowfixture.h"

#include <QApplication>
#include <QDialog>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include <set>

namespace {

// The targets of the document's links and the names of its anchors.
std::pair<std::set<QString>, std::set<QString>> linksAndAnchors(const QTextDocument &document)
{
    std::set<QString> links;
    std::set<QString> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Character formats belong to fragments, and a link with mixed formatting spans several of
        // them. The sets fold such repeats into one entry.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.anchorHref().isEmpty())
                links.insert(format.anchorHref());
            for (const QString &name : format.anchorNames())
                anchors.insert(name);
        }
    }
    return {links, anchors};
}

} // namespace

TEST_F(MainWindowTest, F1ShowsTheManualBesideTheWindow)
{
    createWindow();
    press(Qt::Key_F1);
    auto *help = window->findChild<QDialog *>(QStringLiteral("HelpWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The help must leave the main window usable, so both the dialog's own flag and the
    // application's active modal widget are checked.
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Справка Quorvel"));

    auto *text = help->findChild<QTextBrowser *>(QStringLiteral("helpText"));
    ASSERT_NE(text, nullptr);
    const QString shown = text->toPlainText();
    for (const char16_t *topic : {u"Правила", u"Таблица замен", u"Пакетная обработка",
                                  u"Где хранятся файлы", u"Командная строка", u"quorvel-cli",
                                  u"quorvel.ini", u"кавычки в параметрах", u"АвтоСтарт"})
        EXPECT_TRUE(shown.contains(QString::fromUtf16(topic)))
            << QString::fromUtf16(topic).toStdString();

    // Every link of the manual leads to a place in it.
    const auto [links, anchors] = linksAndAnchors(*text->document());
    // With no links at all the loop below would pass without checking anything.
    EXPECT_FALSE(links.empty());
    for (const QString &link : links) {
        // Anchor names carry no #, so a link "#x" is looked up as "x". The assertion stops the
        // test at a link of another form, for which cutting the first character would mean
        // nothing.
        ASSERT_TRUE(link.startsWith(u'#')) << link.toStdString();
        EXPECT_TRUE(anchors.count(link.mid(1))) << link.toStdString();
    }

    // The same window comes back; the main window's commands still work meanwhile.
    help->hide();
    // The menu command has to show the existing dialog again: a second one would raise the count
    // to 2, and the pointer taken after F1 has to be the visible one.
    trigger("menuHelp");
    EXPECT_EQ(window->findChildren<QDialog *>(QStringLiteral("HelpWindow")).size(), 1);
    EXPECT_TRUE(help->isVisible());
    // The run is started while the help is showing; the Undo pair turning on proves that it took
    // place, and the empty prompt record that no question or error came up.
    trigger("menuGo");
    EXPECT_TRUE(undoPairOn());
    EXPECT_TRUE(prompts.records.empty());
}
