// The file dialogs open wide enough that no column of the file list is cut.
#include "app/filefilter.h"
#include "platform/filedialog.h"
#include "tests/support/scratchfolder.h"
#include "tests/ui/harness/qtpath.h"

#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

TEST(FileDialogSize, EveryColumnShowsItsWholeText)
{
    const testsupport::ScratchFolder folder;
    QFile big(testing_ui::qtPath(folder.file("a page with a rather long name.htm")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(20'000'000)); // "19,07 MiB", as wide as a size gets
    big.close();

    const auto dialog = platform::createFileDialog(nullptr, testing_ui::qtPath(folder.path()),
                                                   app::documentFileFilter());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    QTRY_COMPARE(tree->model()->rowCount(tree->rootIndex()), 1);
    // The size, type and date arrive from a background thread after the row itself.
    QTRY_VERIFY(!tree->model()->index(0, 1, tree->rootIndex()).data().toString().isEmpty());
    QTest::qWait(50);

    for (int column = 0; column < 4; ++column) {
        const QString text = tree->model()->index(0, column, tree->rootIndex()).data().toString();
        // The text, and for the name its icon, with the item margin on either side.
        int needed = tree->fontMetrics().horizontalAdvance(text) + 6;
        if (column == 0)
            needed += tree->iconSize().width() > 0 ? tree->iconSize().width() : 16;
        needed = std::max(needed, tree->header()->sectionSizeHint(column));
        EXPECT_GE(tree->header()->sectionSize(column), needed)
            << "column " << column << ": " << text.toStdString();
    }
}
