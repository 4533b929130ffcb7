// The Open and Save dialogs' filter, through Qt's own file dialog: the entries show the texts
// they should and their patterns really match.
#include "app/filefilter.h"
#include "platform/filedialog.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QRegularExpression>

#include <gtest/gtest.h>

using app::documentFileFilter;

namespace {

// The names a pattern list lets through, as the dialog's model matches them.
QStringList matching(const QStringList &patterns, const QStringList &names)
{
    QStringList result;
    for (const QString &name : names) {
        for (const QString &pattern : patterns) {
            // The conversion anchors the pattern at both ends, so *.htm accepts a.htm but not
            // f.htm.bak. The case option is what lets b.HTML through.
            const QRegularExpression wildcard(
                QRegularExpression::wildcardToRegularExpression(pattern),
                QRegularExpression::CaseInsensitiveOption);
            if (wildcard.match(name).hasMatch()) {
                result << name;
                // One matching pattern is enough; going on would list a name twice when two
                // patterns take it.
                break;
            }
        }
    }
    return result;
}

} // namespace

TEST(FileFilter, ShowsTheThreeEntriesAndMatchesTheirPatterns)
{
    const auto dialog = platform::createFileDialog(nullptr, QString(), documentFileFilter());
    // With the native dialog there would be no Qt child widgets, and the lookups of the combo box
    // and the model below would find nothing.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    EXPECT_EQ(shown, (QStringList{u"HTML файлы (*.htm; *.html)"_qs,
                                  u"SHTML файлы (*.shtm; *.shtml)"_qs, u"Все файлы (*.*)"_qs}));
    EXPECT_EQ(combo->currentIndex(), 0) << "the first entry is selected";

    // README has no dot, so a literal *.* would miss it; the third entry passes only if the
    // pattern behind its label is wider.
    const QStringList names = {u"a.htm"_qs, u"b.HTML"_qs, u"c.shtm"_qs,   u"d.shtml"_qs,
                               u"e.txt"_qs, u"README"_qs, u"f.htm.bak"_qs};
    auto *model = dialog->findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    const struct
    {
        int entry;
        QStringList expected;
    } entries[] = {
        {0, {u"a.htm"_qs, u"b.HTML"_qs}},
        {1, {u"c.shtm"_qs, u"d.shtml"_qs}},
        {2, names},
    };
    for (const auto &each : entries) {
        // Choosing an entry makes the dialog hand that entry's patterns to its file model, so they
        // are read back from the model rather than from the label.
        dialog->selectNameFilter(dialog->nameFilters().at(each.entry));
        EXPECT_EQ(matching(model->nameFilters(), names), each.expected) << "entry " << each.entry;
    }
}
