// The main window's optimization run on a large document, through the real window on the
// offscreen platform: working-copy mode and live mode (every change made in the editor).
#include "app/changesdialog.h"
#include "app/codeeditor.h"
#include "app/editordocument.h"
#include "app/htmlhighlighter.h"
#include "app/mainwindow.h"
#include "engine/flatrun.h"
#include "engine/options.h"
#include "engine/outputsink.h"
#include "files/documentfile.h"
#include "platform/cp1251codec.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using app::MainWindow;

namespace {

class SilentPrompts : public platform::UserPrompts
{
public:
    platform::Answer askYesNoCancel(const QString &) override { return platform::Answer::No; }
    platform::Answer askYesNo(const QString &) override { return platform::Answer::No; }
    platform::Answer askChoice(const QString &, const QString &, const QString &) override
    {
        return platform::Answer::Cancel;
    }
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
    bool showInBrowser(const QString &) override { return true; }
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

// A shown main window with its settings and work files in a scratch folder; with `options`,
// every switch on and live mode as asked.
struct BenchWindow
{
    explicit BenchWindow(std::optional<bool> live = std::nullopt)
        : window(prompts, shell,
                 settings::ProgramLocations{true, place + "quorvel.ini", place, place})
    {
        if (live) {
            options.switches.fill(true);
            options.set(engine::Switch::Scroll, *live);
            window.setOptions([this] { return options; }, {});
        }
        window.show();
    }

    const testsupport::ScratchFolder folder;
    SilentPrompts prompts;
    SilentShell shell;
    const std::string place = folder.path().string() + '/';
    engine::Options options;
    MainWindow window;
};

void runInWindow(benchmark::State &state, bool live)
{
    BenchWindow bench(live);
    MainWindow &window = bench.window;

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
    BenchWindow bench;
    MainWindow &window = bench.window;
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

// F9 on a page of `megabytes` in working-copy mode beside the editor's own limit: the run of
// the same bytes in memory plus setPlainText of its result in the window's editor, which adds
// its own check of text the user puts in; beside it the same setPlainText in a bare widget as
// large as the editor and with its font. Medians of `rounds`; prints "F9 <MB> <seconds>
// <limit seconds> <setPlainText seconds> <run seconds> <bare widget's setPlainText seconds>".
void printRunBesideItsLimit(int megabytes, int rounds)
{
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    BenchWindow bench(false);
    MainWindow &window = bench.window;
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    auto *go = window.findChild<QAction *>(QStringLiteral("menuGo"));
    QPlainTextEdit bare;
    bare.setLineWrapMode(memo->lineWrapMode());
    bare.setFont(memo->font());
    bare.resize(memo->size());
    bare.show();
    const QString text = page(static_cast<std::size_t>(megabytes) << 20);
    const QByteArray bytes = text.toUtf8();
    std::vector<double> runs, sets, bareSets, engineRuns;
    for (int round = 0; round < rounds; ++round) {
        memo->setPlainText(text);
        QApplication::processEvents();
        auto start = Clock::now();
        go->trigger();
        runs.push_back(since(start));
        const QString result = memo->toPlainText();
        memo->clear();
        QApplication::processEvents();
        start = Clock::now();
        memo->setPlainText(result);
        sets.push_back(since(start));
        bare.clear();
        QApplication::processEvents();
        start = Clock::now();
        bare.setPlainText(result);
        bareSets.push_back(since(start));
        bare.clear();
        engine::StringSink sink;
        start = Clock::now();
        engine::flatOptimizationRun(std::string_view(bytes.constData(), bytes.size()),
                                    bench.options, sink);
        engineRuns.push_back(since(start));
    }
    std::printf("F9 %d %.3f %.3f %.3f %.3f %.3f\n", megabytes, median(runs),
                median(sets) + median(engineRuns), median(sets), median(engineRuns),
                median(bareSets));
}

// "Изменения..." after F9 on a page of `megabytes`: from the command to the view drawn on the
// screen (under Xvfb, a real one), medians of `rounds`. Goal: within a second on 20 MB. Prints
// "changes <MB> <seconds> <rows>".
void printChangesViewOpening(int megabytes, int rounds)
{
    using Clock = std::chrono::steady_clock;
    BenchWindow bench(false);
    MainWindow &window = bench.window;
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    memo->setPlainText(page(static_cast<std::size_t>(megabytes) << 20));
    window.findChild<QAction *>(QStringLiteral("menuGo"))->trigger();
    QApplication::processEvents();
    auto *changes = window.findChild<QAction *>(QStringLiteral("menuChanges"));
    std::vector<double> opened;
    std::size_t rows = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        changes->trigger();
        auto *dialog = window.findChild<app::ChangesDialog *>(QStringLiteral("ChangesDialog"));
        if (dialog == nullptr) {
            std::printf("changes: the view did not open\n");
            return;
        }
        dialog->view().viewport()->repaint();
        QApplication::processEvents();
        opened.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        rows = dialog->view().changes().rowCount();
        delete dialog;
        QApplication::processEvents();
    }
    std::sort(opened.begin(), opened.end());
    std::printf("changes %d %.3f %zu\n", megabytes, opened[opened.size() / 2], rows);
}

// Loading a page into the window's editor and showing it, with its markup coloured or not: the
// figures behind app::kColouredPageLimit (colouring may add at most a fifth to opening), and
// the wait of a first jump to the end, where the start of every line above is worked out.
void openPage(benchmark::State &state, bool coloured, bool jumpToEnd)
{
    const testsupport::ScratchFolder folder;
    const std::string path = folder.path().string() + "/page.htm";
    std::ofstream(path, std::ios::binary)
        << platform::encodeCp1251(page(static_cast<std::size_t>(state.range(0))));
    app::CodeEditor editor;
    editor.resize(800, 600);
    editor.show();
    app::EditorDocument document(editor);
    app::HtmlHighlighter highlighter(editor);
    highlighter.setEnabled(coloured);
    for (auto _ : state) {
        files::loadDocument(document, path);
        QCoreApplication::processEvents();
        if (jumpToEnd) {
            editor.moveCursor(QTextCursor::End);
            QCoreApplication::processEvents();
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenPlain(benchmark::State &state)
{
    openPage(state, false, false);
}

void BM_OpenColoured(benchmark::State &state)
{
    openPage(state, true, false);
}

void BM_OpenAndJumpToEndPlain(benchmark::State &state)
{
    openPage(state, false, true);
}

void BM_OpenAndJumpToEndColoured(benchmark::State &state)
{
    openPage(state, true, true);
}

// Page sizes from small ones to twice the limit of colouring.
void pageSizes(benchmark::internal::Benchmark *benchmark)
{
    for (const int kilobytes : {16, 256, 1 << 10, 4 << 10, 8 << 10, 16 << 10})
        benchmark->Arg(kilobytes << 10);
    benchmark->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OpenPlain)->Apply(pageSizes);
BENCHMARK(BM_OpenColoured)->Apply(pageSizes);
BENCHMARK(BM_OpenAndJumpToEndPlain)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndJumpToEndColoured)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFindAbsent)->Arg(20 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRunWorkingCopy)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRunLive)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // window_bench --f9 MB [ROUNDS]: the figures cli_bench judges, instead of the benchmarks.
    // window_bench --changes MB [ROUNDS]: the time the changes view takes to open.
    if (argc >= 3 && std::string(argv[1]) == "--changes") {
        printChangesViewOpening(std::atoi(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 3);
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "--f9") {
        printRunBesideItsLimit(std::atoi(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 3);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
