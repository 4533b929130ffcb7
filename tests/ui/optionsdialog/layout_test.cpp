// The dialog's window, controls, texts and places, and how it opens and closes.
#include "optionsdialogfixture.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using optionsdialog::OptionsDialog;

namespace optionsdialogtest {
namespace {

using engine::Switch;

TEST_F(OptionsDialogTest, windowIsAFixedSizeDialogWithCloseBoxOnly)
{
    OptionsDialog &box = createBox();
    EXPECT_FALSE(box.isVisible()) << "created hidden";
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Настройка Quorvel"));
    // 284 pixels high, and a row of 22 at the foot for the protections' check box.
    EXPECT_EQ(box.size(), QSize(381, 306));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(box.minimumSize(), QSize(381, 306));
    EXPECT_EQ(box.maximumSize(), QSize(381, 306));
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    // family() returns the name that was asked for, not the font found for it, so this holds on a
    // machine without that font.
    EXPECT_EQ(box.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(box.font().pointSize(), 8);
}

TEST_F(OptionsDialogTest, controlsStandAtTheirPlacesWithTheirTexts)
{
    // One control's expected parent, geometry and text. The geometry is relative to the parent, so
    // controls in different group boxes may have the same coordinates.
    struct Place
    {
        const char *name;
        const char *parent; // group box, or nullptr for the client area
        QRect place;
        QString text;
        // Set for check boxes with the text before the indicator; these grow to the left instead
        // of to the right.
        bool textLeft = false;
    };
    // Texts are compared as set, not as drawn: in a button's text a single & marks a shortcut
    // letter, so "&&nbsp;" is what appears as "&nbsp;". Controls that show no text of their own
    // have an empty one here.
    const Place places[] = {
        {"grpBox1", nullptr, {3, 0, 200, 217}, QStringLiteral("Удалять")},
        {"grpBox2", nullptr, {208, 0, 169, 115}, QStringLiteral("Заменять")},
        {"grpBox3", nullptr, {3, 216, 200, 65}, QStringLiteral("Разное")},
        {"grpBox4", nullptr, {208, 120, 169, 121}, QStringLiteral("Таблица замен/удалений")},
        {"chkLIe", "grpBox1", {24, 15, 41, 17}, QStringLiteral("</li>"), true},
        {"chkP", "grpBox1", {72, 15, 57, 17}, QStringLiteral("<p ...>")},
        {"chkNBSP", "grpBox1", {8, 40, 57, 17}, QStringLiteral("&&nbsp;"), true},
        {"chkPe", "grpBox1", {72, 40, 49, 17}, QStringLiteral("</p>")},
        {"chkFONT", "grpBox1", {52, 65, 97, 17}, QStringLiteral("<font ...></font>")},
        {"chkFACE", "grpBox1", {52, 90, 73, 17}, QStringLiteral("face=\"...\"")},
        {"chkQuot", "grpBox1", {52, 115, 146, 17}, QStringLiteral("кавычки в параметрах")},
        {"chkComment", "grpBox1", {52, 140, 137, 17}, QStringLiteral("комментарии <! ...>")},
        {"chkES", "grpBox1", {52, 165, 101, 17}, QStringLiteral("пустые строки")},
        {"chkBS", "grpBox1", {52, 190, 121, 17}, QStringLiteral("ведущие пробелы")},
        {"chkStoB", "grpBox2", {8, 15, 104, 17}, QStringLiteral("<strong> на <b>")},
        {"chkEMtoI", "grpBox2", {8, 40, 97, 17}, QStringLiteral("<em> на <i>")},
        {"chkBQtoUL", "grpBox2", {8, 65, 145, 17}, QStringLiteral("<blockquote> на <ul>")},
        {"chkJa", "grpBox2", {8, 90, 153, 17}, QStringLiteral("я на \\я в скриптах")},
        {"chkScroll", "grpBox3", {11, 16, 174, 17}, QStringLiteral("прокручивать документ")},
        {"labNoShow",
         "grpBox3",
         {30, 30, 155, 33},
         QStringLiteral("в процессе оптимизации (замедляет процесс)")},
        {"ReplaceGrid", "grpBox4", {5, 14, 159, 67}, QString()},
        {"btnAdd", "grpBox4", {24, 90, 23, 23}, QString()},
        {"btnSaveTable", "grpBox4", {56, 90, 23, 23}, QString()},
        {"btnDelete", "grpBox4", {88, 90, 23, 23}, QString()},
        {"btnOnOff", "grpBox4", {120, 90, 23, 23}, QString()},
        {"btnOKsetting", nullptr, {284, 252, 89, 25}, QStringLiteral("OK")},
        {"chkProtect",
         nullptr,
         {4, 285, 373, 17},
         QStringLiteral("Защита: <pre>, <textarea>, условные комментарии, SSI, DOCTYPE")},
    };
    OptionsDialog &box = createBox();
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        QWidget *widget = child<QWidget>(p.name);
        ASSERT_NE(widget, nullptr);
        QWidget *parent = p.parent ? child<QWidget>(p.parent) : &box;
        EXPECT_EQ(widget->parentWidget(), parent);
        // A check box may be wider than its place where the fallback font needs it, never
        // narrower, and one with its text on the left keeps its right edge.
        const QRect at = widget->geometry();
        // Only check boxes get the looser comparison; the other controls must match their
        // rectangle exactly.
        if (qobject_cast<QCheckBox *>(widget)) {
            EXPECT_EQ(at.y(), p.place.y());
            EXPECT_EQ(at.height(), p.place.height());
            EXPECT_GE(at.width(), p.place.width());
            // QRect::right() is x + width - 1, so chkLIe at x 24 with width 41 ends at 64. Widened
            // to 50 it must start at 15 to end there still.
            if (p.textLeft)
                EXPECT_EQ(at.right(), p.place.right());
            else
                EXPECT_EQ(at.x(), p.place.x());
            // Growth stops at the parent's edge. In the 200 wide grpBox1 the last column is 199,
            // and chkQuot already reaches 52 + 146 - 1 = 197, which leaves it two pixels.
            EXPECT_LE(at.right(), parent->width() - 1);
            EXPECT_GE(at.width(), widget->sizeHint().width()) << "text cut off";
        } else {
            EXPECT_EQ(at, p.place);
        }
        // Stays empty for a widget that is none of the three types, such as the grid, and so
        // matches the empty text in its entry.
        QString shown;
        if (auto *b = qobject_cast<QAbstractButton *>(widget))
            shown = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(widget))
            shown = g->title();
        else if (auto *l = qobject_cast<QLabel *>(widget))
            shown = l->text();
        EXPECT_EQ(shown, p.text);
    }
    EXPECT_TRUE(child<QLabel>("labNoShow")->wordWrap());
}

// Clicks three pixels from the left edge, where the text stands in these two boxes and the
// indicator does not. Leaving the position out would click the centre and prove less about the
// text.
TEST_F(OptionsDialogTest, checkBoxesWithTheTextLeftToggleWhenTheTextIsClicked)
{
    OptionsDialog &box = createBox();
    for (const Switch s : {Switch::LIe, Switch::NBSP}) {
        QCheckBox *target = box.switchBox(s);
        SCOPED_TRACE(target->objectName().toStdString());
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(3, target->height() / 2));
        EXPECT_TRUE(target->isChecked());
    }
}

TEST_F(OptionsDialogTest, tableButtonsShowPicturesAndTooltipsAndTakeNoFocus)
{
    const struct
    {
        const char *name;
        QString toolTip;
    } buttons[] = {
        {"btnAdd", QStringLiteral("Добавить строку")},
        {"btnSaveTable", QStringLiteral("Сохранить таблицу")},
        {"btnDelete", QStringLiteral("Удалить строку")},
        {"btnOnOff", QStringLiteral("Вкл/выкл опцию")},
    };
    showBox();
    // Pictures seen so far. QImage compares by content, so two buttons with the same drawing are
    // caught even if their icons are separate objects.
    QList<QImage> pictures;
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        QToolButton *target = button(b.name);
        EXPECT_EQ(target->toolTip(), b.toolTip);
        EXPECT_EQ(target->focusPolicy(), Qt::NoFocus);
        ASSERT_FALSE(target->icon().isNull());
        const QImage picture = target->icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(pictures.contains(picture)) << "each button has its own picture";
        pictures << picture;
        // Focus is put back on the grid for each button, so that one button's failure does not
        // carry over to the next.
        grid()->setFocus();
        // A disabled button ignores the click, and the save button is disabled while the table has
        // no change to save; without this the focus check could pass with nothing pressed.
        target->setEnabled(true);
        click(target);
        EXPECT_EQ(QApplication::focusWidget(), grid()) << "the grid keeps the focus";
    }
    auto *ok = child<QPushButton>("btnOKsetting");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->icon().isNull());
}

// Pins the grid's fixed measures and view settings, then the header texts, which are there only
// when creation ran to its end.
TEST_F(OptionsDialogTest, gridHasThreeFixedColumnsUnderAHeaderRow)
{
    putSettings({QStringLiteral("TBreplace=x|a|b|")});
    createBox();
    QTableView *table = grid();
    EXPECT_EQ(table->objectName(), QStringLiteral("ReplaceGrid"));
    ASSERT_EQ(table->model()->columnCount(), 3);
    EXPECT_EQ(table->columnWidth(0), 10);
    EXPECT_EQ(table->columnWidth(1), 64);
    EXPECT_EQ(table->columnWidth(2), 62);
    EXPECT_EQ(table->rowHeight(0), 15);
    EXPECT_EQ(table->horizontalHeader()->height(), 15);
    EXPECT_FALSE(table->verticalHeader()->isVisible()) << "no fixed column";
    EXPECT_FALSE(table->horizontalHeader()->sectionsClickable());
    EXPECT_TRUE(table->showGrid());
    EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ContiguousSelection);
    const QStringList header = {QStringLiteral("x"), QStringLiteral("Заменять:"),
                                QStringLiteral("На:")};
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(table->model()->headerData(column, Qt::Horizontal).toString(), header[column]);
}

// Shows the same dialog four times and closes it in a different way each time. The order matters
// for the table: its key must still be absent after Escape, and only the later OK may write it.
TEST_F(OptionsDialogTest, escapeTheCloseBoxAndOkHideIt)
{
    OptionsDialog &box = showBox();
    // The key goes to a check box because an open cell editor would use Escape for itself; a check
    // box passes it on to the dialog.
    box.switchBox(engine::Switch::Ja)->setFocus();
    QTest::keyClick(box.switchBox(engine::Switch::Ja), Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible()) << "Escape, as the close box";
    EXPECT_EQ(box.result(), QDialog::Rejected);
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("<absent>")) << "Escape saves no table";

    box.show();
    EXPECT_TRUE(box.close());
    EXPECT_FALSE(box.isVisible()) << "close box";

    box.show();
    click(child<QPushButton>("btnOKsetting"));
    EXPECT_FALSE(box.isVisible()) << "OK";
    EXPECT_EQ(box.result(), QDialog::Accepted);

    box.show();
    // The OK click before left Accepted behind. Resetting it makes sure that the Accepted checked
    // below comes from the Enter key.
    box.setResult(QDialog::Rejected);
    QTest::keyClick(box.switchBox(engine::Switch::Ja), Qt::Key_Return);
    EXPECT_FALSE(box.isVisible()) << "Enter presses the default button";
    EXPECT_EQ(box.result(), QDialog::Accepted);
    // The grid's single blank row, "||", with the closing bar that ends each stored row.
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("|||"));
}

// exec() does not return until the dialog is closed, so the click is queued first and runs inside
// exec's own event loop. Called directly, it would come before exec() and nothing would end the
// modal loop.
TEST_F(OptionsDialogTest, modalShowingEndsWithOk)
{
    OptionsDialog &box = createBox();
    QMetaObject::invokeMethod(
        &box, [this] { click(child<QPushButton>("btnOKsetting")); }, Qt::QueuedConnection);
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

// Qt by default places a dialog over its parent. The small owner in the screen's corner keeps that
// place well away from the screen's centre, so the two cannot be confused.
TEST_F(OptionsDialogTest, shownCentredOnTheScreenNotOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(0, 0, 300, 200);
    owner.show();
    // Built here because it needs an owner. It must be declared after the owner: locals are
    // destroyed in reverse, and an owner that went first would delete this child, which lives on
    // the stack.
    OptionsDialog box(m_store, m_prompts, &owner);
    // The second showing starts from the corner that move(0, 0) left, so it passes only if the
    // dialog is centred at each showing and not just at the first.
    for (int showing = 0; showing < 2; ++showing) {
        box.show();
        const QPoint screenCentre = box.screen()->availableGeometry().center();
        // Allows one pixel in total over both axes, since the centre of a rectangle with an even
        // side is rounded: an offset of (1, 0) passes, (1, 1) does not.
        EXPECT_LE((box.frameGeometry().center() - screenCentre).manhattanLength(), 1);
        box.move(0, 0);
        box.close();
    }
}

} // namespace
} // namespace optionsdialogtest
