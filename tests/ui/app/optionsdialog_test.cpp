// The main window with the real options dialog giving each run its options, as the program has
// them.
#include "mainwindowfixture.h"
#include "modalwatcher.h"
#include "optionsdialog/optionsdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QTableView>

using optionsdialog::OptionsDialog;

// The box is built on the window's own settings store and passed to the window as two callbacks:
// one is asked for the options at each run, the other is run by the Options command. Both hold the
// box by reference, so no run or command may follow the end of the test body.
TEST_F(MainWindowTest, EachRunStartsWithTheOptionsDialogsOptionsAndTheDialogShowsModally)
{
    // The settings have to be stored before the window and the box are made. Only chkP is given,
    // so a chkPe that reads as on can only have come from chkP.
    writeSettings("[Quorvel]\r\nIniDir=/srv/\r\nchkP=1\r\nTBreplace=x|old|new|\r\n");
    createWindow();
    OptionsDialog box(window->settingsStore(), prompts, window.get());
    window->setOptions([&box] { return box.options(); }, [&box] { box.exec(); });
    EXPECT_TRUE(box.isOn(engine::Switch::P));
    EXPECT_TRUE(box.isOn(engine::Switch::Pe)) << "chkP on turns chkPe on";

    setEditorBytes("<p>old</p>");
    trigger("menuGo");
    // Both tags go, the TBreplace row turns "old" into "new", and the run ends the last line with
    // CR LF.
    EXPECT_EQ(editorBytes(), "new\r\n");

    // Shown by the Options command, modally; what is changed there applies to the next run.
    int shown = 0;
    // The watcher must be in place before the click, because exec() returns only once the dialog
    // is closed, which the callback does itself.
    ModalWatcher<OptionsDialog> watcher([&](OptionsDialog &dialog) {
        ++shown;
        EXPECT_TRUE(dialog.isModal());
        dialog.switchBox(engine::Switch::P)->setChecked(false);
        dialog.switchBox(engine::Switch::Pe)->setChecked(false);
        dialog.close();
    });
    clickButton("btnOptions");
    // The count proves that the callback ran; without it the checks inside could be skipped
    // unnoticed.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(box.isVisible());
    setEditorBytes("<p>old</p>");
    trigger("menuGo");
    // With both tag switches off only the replacement row still works, so the tags stay around
    // "new".
    EXPECT_EQ(editorBytes(), "<p>new</p>\r\n");
    EXPECT_TRUE(settingsFile().contains("chkP=0"));
    EXPECT_TRUE(prompts.texts(testing_ui::ScriptedPrompts::Kind::Error).isEmpty());
}

TEST_F(MainWindowTest, ProtectInTheDialogKeepsWhatItProtectsAndTheStatusLineCountsTheHazards)
{
    writeSettings("[Quorvel]\r\nchkP=1\r\nchkComment=1\r\nProtect=1\r\n");
    createWindow();
    OptionsDialog box(window->settingsStore(), prompts, window.get());
    window->setOptions([&box] { return box.options(); }, [&box] { box.exec(); });
    // Both runs start from this same page, so the two results differ only through the Protect box.
    const std::string page = "<!DOCTYPE html>\r\n<meta charset=koi8-r><p>a</p>\r\n"
                             "<pre>x  y</pre>\r\n";
    setEditorBytes(page);
    trigger("menuGo");
    EXPECT_EQ(editorBytes(), "<!DOCTYPE html>\r\n<meta charset=koi8-r>a\r\n<pre>x  y</pre>\r\n");
    // The document type (kept, but still a place a rule would break) and the charset.
    EXPECT_TRUE(statusText().startsWith(QStringLiteral(" Оптимизация заняла: ")));
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("  Опасных мест: 2")))
        << statusText().toStdString();

    box.protectBox()->setChecked(false);
    EXPECT_TRUE(settingsFile().contains("Protect=0"));
    setEditorBytes(page);
    trigger("menuGo");
    // Unprotected, the document type leaves an empty line, <pre> goes along with <p> while </pre>
    // stays, and the two spaces between x and y become one.
    EXPECT_EQ(editorBytes(), "\r\n<meta charset=koi8-r>a\r\nx y</pre>\r\n");
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("  Опасных мест: 4")))
        << statusText().toStdString();

    setEditorBytes("<b>plain</b>");
    trigger("menuGo");
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("%"))) << "no hazard, no count";
    EXPECT_TRUE(prompts.texts(testing_ui::ScriptedPrompts::Kind::Error).isEmpty());
}
