// The about box: its window, texts and looks, and the link labels' shell requests.
#include "about/aboutdialog.h"
#include "tests/ui/harness/recordingshell.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using about::AboutDialog;

namespace {

// The search goes down the whole child tree, so labels inside the panel are found from the box. A
// missing label is recorded as a failure without ending the test, so the result may be null; the
// loop over the places stops there with ASSERT_NE.
QLabel *labelOf(const AboutDialog &box, const char *name)
{
    auto *label = box.findChild<QLabel *>(QLatin1String(name));
    EXPECT_NE(label, nullptr) << name;
    return label;
}

} // namespace

TEST(AboutDialog, WindowAndTexts)
{
    // Declared before the box, the shell is destroyed after it and so is there for the box's whole
    // life.
    testing_ui::RecordingShell shell;
    AboutDialog box(shell);
    EXPECT_EQ(box.windowTitle(), QStringLiteral(" О программе"));
    EXPECT_EQ(box.size(), QSize(292, 212));
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "fixed size";
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(labelOf(box, "Version")->text(), QStringLiteral("версия 1.10 от 11 Марта 2000г"))
        << "set once, with the box";

    // Labels of fixed size sit in their places; the others at their places' top left, as wide
    // and high as their texts.
    const struct
    {
        const char *name;
        const char16_t *text;
        // Measured from the panel, the labels' parent: with the panel at 4, 8 the product name at
        // 96, 16 appears at 100, 24 of the box.
        QRect place;
        // When false, the width and height in place are not compared, because they follow the
        // font: for Status the position 12, 136 is checked, and the size must equal the label's
        // own size hint.
        bool fixedSize;
    } labels[] = {
        {"ProductName", u"Quorvel", {96, 16, 161, 17}, true},
        {"Version", u"версия 1.10 от 11 Марта 2000г", {96, 40, 177, 17}, false},
        {"AuthorLine", u"Разработчики Quorvel", {12, 70, 213, 19}, true},
        {"Gospel", u"", {12, 100, 101, 19}, true},
        {"mail", u"e-mail:", {12, 118, 32, 17}, false},
        {"Email", u"", {53, 118, 68, 19}, true},
        {"Status", u"Статус программы:", {12, 136, 109, 17}, false},
        {"freeware", u"freeware", {12, 150, 41, 13}, false},
        {"Church", u"", {170, 140, 101, 21}, true},
        {"ProgramIcon", u"", {16, 8, 65, 57}, true},
    };
    // Qt applies style and font to widgets when they are first shown, so positions and sizes are
    // read after the window is exposed.
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto *panel = box.findChild<QWidget *>(QStringLiteral("panAbout"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(4, 8, 284, 169));
    for (const auto &each : labels) {
        QLabel *label = labelOf(box, each.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parentWidget(), panel) << each.name;
        EXPECT_EQ(label->text(), QString::fromUtf16(each.text)) << each.name;
        if (each.fixedSize) {
            EXPECT_EQ(label->geometry(), each.place) << each.name;
        } else {
            EXPECT_EQ(label->pos(), each.place.topLeft()) << each.name;
            EXPECT_EQ(label->size(), label->sizeHint()) << each.name;
        }
    }
    EXPECT_TRUE(labelOf(box, "AuthorLine")->wordWrap());
    EXPECT_FALSE(labelOf(box, "ProgramIcon")->pixmap().isNull());
    EXPECT_EQ(labelOf(box, "freeware")->palette().color(QPalette::WindowText), QColor(255, 0, 255));
    for (const char *link : {"Gospel", "Email", "Church"}) {
        QLabel *label = labelOf(box, link);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue)) << link;
        EXPECT_TRUE(label->font().underline()) << link;
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << link;
    }
    EXPECT_TRUE(labelOf(box, "Church")->alignment().testFlag(Qt::AlignRight));

    auto *ok = box.findChild<QPushButton *>(QStringLiteral("btnOKabout"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok->geometry(), QRect(112, 184, 75, 25));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->icon().isNull());
    // The box was opened with show(), not exec(), so the test keeps control while it is open and
    // can read the click's effects straight after.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(AboutDialog, AnActivationLeavesTheTextsAlone)
{
    testing_ui::RecordingShell shell;
    AboutDialog box(shell);
    box.show();
    box.activateWindow();
    // The real activation has to be over before the text is changed; arriving later, it would blur
    // which activation the check is about.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    labelOf(box, "Version")->setText(QStringLiteral("changed"));
    QEvent activation(QEvent::WindowActivate);
    // sendEvent delivers the event before it returns and does not take ownership, so one on the
    // stack will do and the text can be checked at once.
    QApplication::sendEvent(&box, &activation);
    EXPECT_EQ(labelOf(box, "Version")->text(), QStringLiteral("changed"));
}

TEST(AboutDialog, LinkLabelsHandTheirTargetsToTheShell)
{
    testing_ui::RecordingShell shell;
    AboutDialog box(shell);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    // The links have no targets yet: the request still goes out, "mailto:" alone for the
    // address.
    for (const char *link : {"Gospel", "Email", "Church"})
        QTest::mouseClick(labelOf(box, link), Qt::LeftButton);
    EXPECT_EQ(shell.opened, (QStringList{QString(), u"mailto:"_qs, QString()}));

    // The first three requests would otherwise stand in front of the next four in the comparison.
    shell.opened.clear();
    labelOf(box, "Gospel")->setText(QStringLiteral("https://example.org/quorvel"));
    labelOf(box, "Email")->setText(QStringLiteral("team@example.org"));
    labelOf(box, "Church")->setText(QStringLiteral("https://example.net/"));
    // The target is the label's text at the moment of the click, with mailto: put before it for
    // Email and the other two passed as they stand. Email is clicked first and last: a repeated
    // click makes a second request, and the list keeps the order of the clicks.
    for (const char *link : {"Email", "Gospel", "Church", "Email"})
        QTest::mouseClick(labelOf(box, link), Qt::LeftButton);
    EXPECT_EQ(shell.opened,
              (QStringList{u"mailto:team@example.org"_qs, u"https://example.org/quorvel"_qs,
                           u"https://example.net/"_qs, u"mailto:team@example.org"_qs}));
    EXPECT_TRUE(box.isVisible()) << "the box stays open";
}
