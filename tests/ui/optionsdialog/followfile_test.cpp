// One set of switches for all windows: the dialog takes in what another program changed in the
// settings file, writes nothing back for it, and keeps the last good switches over a file that
// holds no settings.
#include "optionsdialogfixture.h"

#include <QSignalSpy>

namespace optionsdialogtest {

using engine::Switch;

namespace {

void writeBytes(const std::string &path, const QByteArray &bytes)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST_F(OptionsDialogTest, AnotherWindowsChangesReachTheDialogAndItsNextRun)
{
    putSettings({u"chkES=1"_qs, u"TBreplace=x|a|b|"_qs});
    createBox();
    ASSERT_TRUE(box().isOn(Switch::ES));

    // Another window's store: each write replaces the file by a rename.
    settings::SettingsStore other(m_store.path());
    other.writeFlag(settings::switchKey(Switch::ES), false);
    other.writeFlag(settings::switchKey(Switch::P), true);
    other.writeText(settings::kReplacementTableKey, "x|c|d||e|f|");
    const QByteArray written = settingsFile();
    QTRY_VERIFY(box().isOn(Switch::P));
    EXPECT_FALSE(box().isOn(Switch::ES));
    EXPECT_TRUE(box().isOn(Switch::Pe)) << "chkP on turns chkPe on, as at start-up";
    EXPECT_EQ(gridRows(), (QStringList{u"x|c|d"_qs, u"|e|f"_qs}));
    EXPECT_EQ(optionRows(), gridRows());
    EXPECT_EQ(settingsFile(), written) << "what was taken from the file is not written back";
    EXPECT_TRUE(m_prompts.records.empty());

    // A later change, after the rename ended the first watch.
    other.writeFlag(settings::switchKey(Switch::BS), true);
    QTRY_VERIFY(box().isOn(Switch::BS));
}

TEST_F(OptionsDialogTest, ARunAsksForTheFileAsItIsNotAsLastReported)
{
    putSettings({u"chkES=0"_qs});
    createBox();
    putSettings({u"chkES=1"_qs, u"TBreplace=x|g|h|"_qs});
    box().followSettingsFile(); // what the window does before each run, events or not
    EXPECT_TRUE(box().options().isOn(Switch::ES));
    EXPECT_EQ(optionRows(), QStringList{u"x|g|h"_qs});
}

TEST_F(OptionsDialogTest, TheDialogsOwnUnsavedTableSurvivesItsOwnSwitchWrites)
{
    putSettings({u"TBreplace=x|a|b|"_qs});
    createBox();
    ASSERT_TRUE(grid()->model()->setData(grid()->model()->index(0, 1), u"typed"_qs));
    click(checkBox(Switch::BS)); // writes the file
    box().followSettingsFile();
    QCoreApplication::processEvents();
    EXPECT_EQ(gridRows(), QStringList{u"x|typed|b"_qs});
    EXPECT_TRUE(box().isOn(Switch::BS));
    EXPECT_EQ(stored(settings::switchKey(Switch::BS)), u"1"_qs);
}

TEST_F(OptionsDialogTest, AFileThatHoldsNoSettingsKeepsTheLastGoodSwitchesAndSaysSoOnce)
{
    putSettings({u"chkES=1"_qs, u"TBreplace=x|a|b|"_qs});
    createBox();
    QSignalSpy notes(&box(), &OptionsDialog::settingsNote);
    const QString note = u" Файл настроек "_qs +
                         QFile::decodeName(QByteArray::fromStdString(m_store.path())) +
                         u" не читается: оставлены прежние настройки... "_qs;

    // Binary bytes, a zero among them, before what reads like a switch.
    constexpr char kBinary[] = "PNG\0\x01\x02 chkES=0";
    for (const QByteArray &garbage :
         {QByteArray(kBinary, sizeof kBinary - 1), QByteArray("just some text\nchkES=0\n")}) {
        writeBytes(m_store.path(), garbage);
        box().followSettingsFile();
        QCoreApplication::processEvents();
        EXPECT_TRUE(box().isOn(Switch::ES)) << garbage.constData();
        EXPECT_EQ(gridRows(), QStringList{u"x|a|b"_qs});
    }
    ASSERT_EQ(notes.size(), 1) << "said once while the file stays unusable";
    EXPECT_EQ(notes.at(0).at(0).toString(), note);
    EXPECT_EQ(settingsFile(), QByteArray("just some text\nchkES=0\n")) << "nothing written";

    // Good again: taken in; unusable again: said again.
    putSettings({u"chkES=0"_qs});
    box().followSettingsFile();
    EXPECT_FALSE(box().isOn(Switch::ES));
    writeBytes(m_store.path(), "garbage");
    box().followSettingsFile();
    EXPECT_EQ(notes.size(), 2);

    // A file gone is no garbage: the defaults, as a run without the file has them.
    ASSERT_TRUE(QFile::remove(QFile::decodeName(QByteArray::fromStdString(m_store.path()))));
    putSettings({u"chkBS=1"_qs});
    box().followSettingsFile();
    ASSERT_TRUE(QFile::remove(QFile::decodeName(QByteArray::fromStdString(m_store.path()))));
    box().followSettingsFile();
    EXPECT_FALSE(box().isOn(Switch::BS));
    EXPECT_EQ(notes.size(), 2);
}

} // namespace optionsdialogtest
