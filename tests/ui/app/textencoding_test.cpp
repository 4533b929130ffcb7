// UTF-8 pages in the window: the encoding chosen on open and shown, typing and saving through
// the real editor, runs and their undo against the core, and reading again in the other
// encoding; Windows-1251 pages beside them, held and saved in their own encoding.
#include "cli/filetask.h"
#include "engine/tableencoding.h"
#include "mainwindowfixture.h"
#include "tests/support/encodingcases.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <sstream>

using Kind = testing_ui::ScriptedPrompts::Kind;
using testsupport::utf8;

namespace {

// A Russian page in UTF-8 with what the editor's blocks must not break or change: a no-break
// space, a line separator, a paragraph separator, a zero-width no-break space and a euro sign.
const std::string kRussianPage = utf8(u8"<html><head><meta charset=\"utf-8\"></head>\r\n"
                                      u8"<p>Прайс-лист\u00A0на  сегодня</p>\r\n"
                                      u8"<p>Цена:\u2028100 €\u2029ок\uFEFF</p>\r\n");

// What quorvel-cli writes to standard output for `bytes` on its standard input, the encoding
// chosen from the bytes.
std::string cliRun(const std::string &bytes, const engine::Options &options)
{
    cli::FileTask task;
    task.input = "-";
    task.destination = cli::FileTask::Destination::StandardOutput;
    std::istringstream in(bytes);
    std::ostringstream out;
    const cli::FileOutcome outcome = cli::processFile(task, options, {in, out});
    EXPECT_TRUE(outcome.succeeded) << outcome.message;
    return out.str();
}

} // namespace

class TextEncodingTest : public MainWindowTest
{
protected:
    void moveCaret(int block, int column)
    {
        QTextCursor cursor(memo()->document()->findBlockByNumber(block));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        memo()->setTextCursor(cursor);
    }

    QString block(int index) const { return memo()->document()->findBlockByNumber(index).text(); }

    QString encodingShown() const
    {
        return window->findChild<QLabel *>(QStringLiteral("labEncoding"))->text();
    }

    bool checked(const char *item) const { return action(item)->isChecked(); }
};

TEST_F(TextEncodingTest, OpeningChoosesAndShowsTheEncoding)
{
    createWindow();
    EXPECT_EQ(encodingShown(), QStringLiteral("Windows-1251"));
    EXPECT_TRUE(checked("menuReadCp1251"));

    open(page("utf8.htm", kRussianPage));
    EXPECT_EQ(encodingShown(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(checked("menuReadUtf8"));
    EXPECT_FALSE(checked("menuReadCp1251"));
    EXPECT_EQ(block(1), QStringLiteral("<p>Прайс-лист\u00A0на  сегодня</p>"));
    EXPECT_EQ(block(2), QStringLiteral("<p>Цена:\u2028100 €") + QChar(0xDCE2) + QChar(0xDC80) +
                            QChar(0xDCA9) + QStringLiteral("ок\uFEFF</p>"))
        << "the paragraph separator stays inside its line, kept as its bytes";
    EXPECT_EQ(memo()->document()->blockCount(), 4);

    // A lying declaration: the bytes are Windows-1251, and so is the document.
    const std::string lying = "<meta charset=utf-8>" + testsupport::kPriceListCp1251;
    open(page("lying.htm", lying));
    EXPECT_EQ(encodingShown(), QStringLiteral("Windows-1251"));
    EXPECT_EQ(block(0), QStringLiteral("<meta charset=utf-8>Прайс-лист"));

    // Each file of a batch gets its own.
    turnAutoStartOn();
    prompts.openResults.push_back(
        {path(QStringLiteral("lying.htm")), path(QStringLiteral("utf8.htm"))});
    trigger("menuFileOpen");
    EXPECT_EQ(encodingShown(), QStringLiteral("UTF-8"));
}

TEST_F(TextEncodingTest, TypedTextIsSavedAsUtf8AndTheRestStaysByteForByte)
{
    const std::string withMark = std::string(engine::kUtf8ByteOrderMark) + kRussianPage;
    const QString file = page("page.htm", withMark);
    createWindow();
    open(file);
    ASSERT_EQ(encodingShown(), QStringLiteral("UTF-8"));
    EXPECT_EQ(block(0).left(6), QStringLiteral("<html>")) << "the byte-order mark is not shown";

    moveCaret(1, 3);
    // A character typed just after an emoji leaves the emoji whole.
    type(QStringLiteral("Ж🙂€🙂"));
    moveCaret(0, 0);
    type(QStringLiteral("я"));
    EXPECT_EQ(block(1),
              QStringLiteral("<p>Ж🙂€🙂Прайс-лист\u00A0на  сегодня</p>"));
    trigger("menuFileSave");

    const std::string expected =
        std::string(engine::kUtf8ByteOrderMark) +
        utf8(u8"я<html><head><meta charset=\"utf-8\"></head>\r\n"
             u8"<p>Ж🙂€🙂Прайс-лист\u00A0на  сегодня</p>\r\n"
             u8"<p>Цена:\u2028100 €\u2029ок\uFEFF</p>\r\n");
    EXPECT_EQ(readFile(file), expected);

    // A page without the mark gets none.
    const QString plain = page("plain.htm", kRussianPage);
    open(plain);
    moveCaret(2, 0);
    type(QStringLiteral("Ё"));
    trigger("menuFileSave");
    std::string typed = kRussianPage;
    typed.insert(typed.find(utf8(u8"<p>Цена")), utf8(u8"Ё"));
    EXPECT_EQ(readFile(plain), typed);
}

TEST_F(TextEncodingTest, ARunAndItsUndoGiveTheCoresBytesWithACyrillicRow)
{
    options.set(engine::Switch::P, true);
    options.set(engine::Switch::Pe, true);
    options.set(engine::Switch::ES, true);
    options.set(engine::Switch::BS, true);
    options.set(engine::Switch::Ja, true);
    // The table holds Windows-1251: "Прайс-лист" becomes "Цены", "сегодня" is deleted.
    options.rows = {{"x", testsupport::kPriceListCp1251, cp1251(u8"Цены")},
                    {"x", cp1251(u8"сегодня"), " "},
                    {"x", "</head>", "</head><!-- " + cp1251(u8"я") + " -->"}};
    const std::string bytes =
        std::string(engine::kUtf8ByteOrderMark) + kRussianPage +
        utf8(u8"<script>var s = \"я\";</script>\r\n\r\n   <p>Прайс-лист</p>\r\n");
    const QString file = page("page.htm", bytes);
    createWindow();
    open(file);
    trigger("menuGo");
    trigger("menuFileSave");

    const std::string saved = readFile(file);
    EXPECT_EQ(saved,
              coreRun(bytes, engine::optionsForEncoding(options, engine::TextEncoding::Utf8)));
    EXPECT_EQ(saved, cliRun(bytes, options)) << "the command line agrees";
    EXPECT_EQ(saved, std::string(engine::kUtf8ByteOrderMark) +
                         utf8(u8"<html><head><meta charset=\"utf-8\"></head><!-- я -->\r\n"
                              u8"Цены\u00A0на\r\n"
                              u8"Цена:\u2028100 €\u2029ок\uFEFF\r\n"
                              u8"<script>var s = \"я\";</script>\r\n"
                              u8"Цены\r\n"))
        << "the rows apply in UTF-8; the \"я\" rule finds no Windows-1251 letter";

    trigger("menuUndo");
    trigger("menuFileSave");
    EXPECT_EQ(readFile(file), bytes);
}

TEST_F(TextEncodingTest, ReadingAgainInTheOtherEncoding)
{
    const QString file = page("page.htm", kRussianPage);
    createWindow();
    open(file);
    ASSERT_EQ(block(1), QStringLiteral("<p>Прайс-лист\u00A0на  сегодня</p>"));

    trigger("menuReadCp1251");
    EXPECT_EQ(encodingShown(), QStringLiteral("Windows-1251"));
    EXPECT_TRUE(checked("menuReadCp1251"));
    EXPECT_EQ(block(1).left(13), QStringLiteral("<p>РџСЂР°Р№СЃ"));
    EXPECT_FALSE(savePairOn());
    EXPECT_EQ(statusText(), u' ' + file + QStringLiteral(" загружен... "));
    EXPECT_TRUE(prompts.texts(Kind::YesNoCancel).isEmpty()) << "nothing was changed";

    // With a change the question comes first; Cancel keeps text and encoding.
    type(QStringLiteral("!"));
    prompts.answers.push_back(platform::Answer::Cancel);
    trigger("menuReadUtf8");
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{QStringLiteral("Сохранить изменения в ") + file + u'?'});
    EXPECT_EQ(encodingShown(), QStringLiteral("Windows-1251"));
    EXPECT_TRUE(checked("menuReadCp1251")) << "the check follows the document, not the click";
    EXPECT_TRUE(block(0).startsWith(u'!'));

    // No discards the change and reads the file as UTF-8.
    prompts.answers.push_back(platform::Answer::No);
    trigger("menuReadUtf8");
    EXPECT_EQ(encodingShown(), QStringLiteral("UTF-8"));
    EXPECT_EQ(block(1), QStringLiteral("<p>Прайс-лист\u00A0на  сегодня</p>"));
    EXPECT_EQ(readFile(file), kRussianPage);

    // Yes saves first, in the encoding the document had.
    trigger("menuReadCp1251");
    moveCaret(0, 0);
    type(QStringLiteral("Ж"));
    prompts.answers.push_back(platform::Answer::Yes);
    trigger("menuReadUtf8");
    EXPECT_EQ(readFile(file), cp1251(u8"Ж") + kRussianPage);
    EXPECT_EQ(encodingShown(), QStringLiteral("UTF-8"));
    EXPECT_EQ(block(0).left(1), QChar(0xDCC6)) << "the Windows-1251 byte of Ж stands alone";
}

TEST_F(TextEncodingTest, TheFileMenuOpensTheEncodingsByAnAccessKeyOfTheirOwn)
{
    createWindow();
    // The letter after "&" in each caption of the file menu, in lower case.
    QStringList keys;
    for (const QAction *item : window->findChild<QMenu *>(QStringLiteral("menuFile"))->actions()) {
        const qsizetype amp = item->text().indexOf(u'&');
        if (amp >= 0)
            keys << item->text().mid(amp + 1, 1).toLower();
    }
    ASSERT_EQ(keys.size(), 6);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
        << keys.join(u' ').toStdString();
}

TEST_F(TextEncodingTest, AnUntitledTextIsReadAgainFromItsOwnBytes)
{
    createWindow();
    type(QStringLiteral("Ж"));
    trigger("menuReadUtf8");
    EXPECT_TRUE(prompts.records.empty());
    EXPECT_EQ(encodingShown(), QStringLiteral("UTF-8"));
    EXPECT_EQ(block(0), QString(QChar(0xDCC6)));
    type(QStringLiteral("Ж")); // at the start, where reading put the caret
    trigger("menuReadCp1251");
    EXPECT_EQ(block(0), QStringLiteral("Р–Ж"));
    EXPECT_EQ(window->currentFileName(), QStringLiteral("Untitled"));
}

TEST_F(TextEncodingTest, AWindows1251PageIsEditedRunAndSavedInWindows1251)
{
    options.set(engine::Switch::P, true);
    options.rows = {{"x", cp1251(u8"Цена"), cp1251(u8"Стоимость")}};
    const std::string bytes = cp1251(u8"<p>Цена: 100 руб.\u00A0</p>\r\n") + "\x98\x88\r\n";
    const QString file = page("page.htm", bytes);
    createWindow();
    open(file);
    EXPECT_EQ(encodingShown(), QStringLiteral("Windows-1251"));
    EXPECT_EQ(block(0), QStringLiteral("<p>Цена: 100 руб.\u00A0</p>"));
    moveCaret(1, 0);
    type(QStringLiteral("Я🙂"));
    trigger("menuFileSave");
    const std::string edited = cp1251(u8"<p>Цена: 100 руб.\u00A0</p>\r\nЯ?") + "\x98\x88\r\n";
    EXPECT_EQ(readFile(file), edited);

    trigger("menuGo");
    trigger("menuFileSave");
    EXPECT_EQ(readFile(file), coreRun(edited, options));
    EXPECT_EQ(readFile(file), cliRun(edited, options));
    EXPECT_EQ(readFile(file), cp1251(u8"Стоимость: 100 руб.\u00A0</p>\r\nЯ?") + "\x98\x88\r\n");
}

TEST_F(TextEncodingTest, TheDefaultEditorFontDrawsCyrillic)
{
    // "MS Sans Serif" is not installed on Linux; the font that stands in for it must have the
    // letters, not draw boxes.
    createWindow();
    const QFont font = memo()->font();
    ASSERT_EQ(font.family(), QStringLiteral("MS Sans Serif"));
    const QFontMetrics metrics(font);
    for (const QChar letter : QStringLiteral("АБВЯабвяЁёЇІЎ€№«»")) {
        SCOPED_TRACE(QString(letter).toStdString() + " in " +
                     QFontInfo(font).family().toStdString());
        EXPECT_TRUE(metrics.inFont(letter));
    }
}
