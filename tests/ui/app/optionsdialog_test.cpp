// The main window with the real options dialog giving each run its options, as the program has
// them.
#include "mainwindowfixture.h"
#include "modalwatcher.h"
#include "optionsdialog/optionsdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QTableView>

using optionsdialog::OptionsDialog;

TEST_F(MainWindowTest, EachRunStartsWithTheOptionsDialogsOptionsAndTheDialogShowsModally)
{
    writeSettings("[Quorvel]\r\nIniDir=/srv/\r\nchkP=1\r\nTBreplace=x|old|new|\r\n");
    createWindow();
    OptionsDialog box(window->settingsStore(), prompts, window.get());
    window->setOptions([&box] { return box.options(); }, [&box] { box.exec(); });
    EXPECT_TRUE(box.isOn(engine::Switch::P));
    EXPECT_TRUE(box.isOn(engine::Switch::Pe)) << "chkP on turns chkPe on";

    setEditorBytes("<p>old</p>");
    trigger("menuGo");
    EXPECT_EQ(editorBytes(), "new\r\n");

    // Shown by the Options command, modally; what is changed there applies to the next run.
    int shown = 0;
    ModalWatcher<OptionsDialog> watcher([&](OptionsDialog &dialog) {
        ++shown;
        EXPECT_TRUE(dialog.isModal());
        dialog.switchBox(engine::Switch::P)->setChecked(false);
        dialog.switchBox(engine::Switch::Pe)->setChecked(false);
        dialog.close();
    });
    clickButton("btnOptions");
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(box.isVisible());
    setEditorBytes("<p>old</p>");
    trigger("menuGo");
    EXPECT_EQ(editorBytes(), "<p>new</p>\r\n");
    EXPECT_TRUE(settingsFile().contains("chkP=0"));
    EXPECT_TRUE(prompts.texts(testing_ui::ScriptedPrompts::Kind::Error).isEmpty());
}
