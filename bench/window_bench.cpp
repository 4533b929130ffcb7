// The main window's optimization run on a large document, through the real window on the
// offscreen platform: working-copy mode and live mode (every change made in the editor).
#include "app/mainwindow.h"
#include "engine/options.h"
#include "platform/shell.h"
#include "platform/userprompts.h"
#include "settings/programlocations.h"
#include "tests/support/scratchfolder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using app::MainWindow;

namespace {

class SilentPrompts : public platform::UserPrompts
{
public:
    platform::Answer askYesNoCancel(const QString &) override { return platform::Answer::No; }
    platform::Answer askYesNo(const QString &) override { return platform::Answer::No; }
    void notice(const QString &) override {}
    void errorBox(const QString &) override {}
    QStringList openFileNames(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &) override { return std::nullopt; }
};

class SilentShell : public platform::Shell
{
public:
    void open(const QString &) override {}
};

// About `bytes` of page text: paragraphs, fonts, comments, blank lines, indented lines.
QString page(std::size_t bytes)
{
    const QString piece = QStringLiteral(
        "  <p align=\"center\"><font face=\"Arial\" size=\"2\">Строка   текста</font></p>\n"
        "\n"
        "<!-- заметка --><strong>важно</strong> &nbsp; <em>курсив</em>   \n"
        "<table width=\"100%\" border=\"0\"><tr><td>ячейка</td></tr></table>\n");
    QString text;
    text.reserve(static_cast<qsizetype>(bytes + piece.size()));
    while (static_cast<std::size_t>(text.size()) < bytes)
        text += piece;
    return text;
}

void runInWindow(benchmark::State &state, bool live)
{
    const testsupport::ScratchFolder folder;
    SilentPrompts prompts;
    SilentShell shell;
    const std::string place = folder.path().string() + '/';
    MainWindow window(prompts, shell,
                      settings::ProgramLocations{true, place + "quorvel.ini", place, place});
    engine::Options options;
    options.switches.fill(true);
    options.set(engine::Switch::Scroll, live);
    window.setOptions([options] { return options; }, {});
    window.show();

    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    auto *go = window.findChild<QAction *>(QStringLiteral("menuGo"));
    const QString text = page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        memo->setPlainText(text);
        state.ResumeTiming();
        go->trigger();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_WindowRunWorkingCopy(benchmark::State &state)
{
    runInWindow(state, false);
}

void BM_WindowRunLive(benchmark::State &state)
{
    runInWindow(state, true);
}

// Find next across a whole page that does not hold the pattern: every line is searched, round
// the end back to the caret. Goal: under a second on 20 MB.
void BM_WindowFindAbsent(benchmark::State &state)
{
    const testsupport::ScratchFolder folder;
    SilentPrompts prompts;
    SilentShell shell;
    const std::string place = folder.path().string() + '/';
    MainWindow window(prompts, shell,
                      settings::ProgramLocations{true, place + "quorvel.ini", place, place});
    window.show();
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    memo->setPlainText(page(static_cast<std::size_t>(state.range(0))));
    memo->moveCursor(QTextCursor::Start);
    window.findChild<QAction *>(QStringLiteral("menuEditFind"))->trigger();
    window.findChild<QLineEdit *>(QStringLiteral("editFind"))
        ->setText(QStringLiteral("нет такого"));
    auto *findNext = window.findChild<QAction *>(QStringLiteral("menuEditFindNext"));
    for (auto _ : state)
        findNext->trigger();
    if (window.findChild<QLabel *>(QStringLiteral("labFindResult"))->text().isEmpty())
        state.SkipWithError("the pattern was found");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_WindowFindAbsent)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRunWorkingCopy)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRunLive)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
