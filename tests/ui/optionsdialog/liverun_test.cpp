// The dialog's options as a run starts with them: the check boxes and the cells as they are at
// that moment, saved or not.
#include "optionsdialogfixture.h"

#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "tests/ui/harness/keytyping.h"

#include <QPushButton>

using optionsdialog::OptionsDialog;

namespace optionsdialogtest {
namespace {

using engine::Switch;

/// The one line that a run with `options` makes of `line`.
std::string runOver(const engine::Options &options, std::string_view line)
{
    engine::MemoryDocument document = engine::MemoryDocument::fromText(line);
    engine::optimizationRun(document, options);
    EXPECT_EQ(document.count(), 1);
    return document.line(0);
}

TEST_F(OptionsDialogTest, aRunReadsTheTableAsTypedBeforeAnySave)
{
    // The find text matches the opening tag alone, so "<center>a</center>" becomes
    // "<div>a</center>" and the closing tag stays.
    putSettings({QStringLiteral("TBreplace=x|<center>|<div>|")});
    OptionsDialog &box = showBox();
    EXPECT_EQ(runOver(box.options(), "<center>a</center>"), "<div>a</center>");

    grid()->setFocus();
    setCurrentCell(0, 2);
    // No Enter and no focus change follows the typing, so the next check requires the options to
    // include text from an edit that was not explicitly finished.
    testing_ui::typeText(QStringLiteral("<span>"));
    EXPECT_EQ(runOver(box.options(), "<center>a</center>"), "<span>a</center>");

    box.close();
    // The upper-case tag also matches, so the find text is compared without regard to case. The
    // stored replacement is still "<div>", which shows that the run used the dialog's table and
    // not the file.
    EXPECT_EQ(runOver(box.options(), "<CENTER>b"), "<span>b") << "after the close box too";
    EXPECT_EQ(stored("TBreplace"), QStringLiteral("x|<center>|<div>|"));
}

TEST_F(OptionsDialogTest, aRowTakesPartOnlyWithAMarkAndAFindText)
{
    struct Case
    {
        const char *name;
        QString row;
        std::string result;
    };
    // Each row acts on "abba": b to c gives "acca", and a replacement of one blank gives "aa", so
    // that blank counts as nothing and is not inserted. A blank mark or find text makes the row
    // idle.
    const Case cases[] = {
        {"mark x", QStringLiteral("x|b|c|"), "acca"},
        {"any text marks a row", QStringLiteral("yes|b|c|"), "acca"},
        {"a blank replacement deletes", QStringLiteral("x|b| |"), "aa"},
        {"a blank mark does not", QStringLiteral(" |b|c|"), "abba"},
        {"an empty mark does not", QStringLiteral("|b|c|"), "abba"},
        {"a blank find text does not", QStringLiteral("x| |c|"), "abba"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putSettings({QStringLiteral("TBreplace=") + c.row});
        EXPECT_EQ(runOver(createBox().options(), "abba"), c.result);
    }
}

TEST_F(OptionsDialogTest, aRunReadsTheSwitchesAsTheyAreNow)
{
    OptionsDialog &box = showBox();
    EXPECT_EQ(runOver(box.options(), "  <strong>x</strong>"), "  <strong>x</strong>");
    // Together the two switches drop the leading blanks and turn strong into b. With StoB off
    // again the blanks are still dropped, which ties that effect to BS.
    click(box.switchBox(Switch::BS));
    click(box.switchBox(Switch::StoB));
    box.close();
    EXPECT_EQ(runOver(box.options(), "  <strong>x</strong>"), "<b>x</b>");
    box.switchBox(Switch::StoB)->setChecked(false);
    EXPECT_EQ(runOver(box.options(), "  <strong>x</strong>"), "<strong>x</strong>");
}

} // namespace
} // namespace optionsdialogtest
