// Throughput of the optimization engine in process, beside a floor measured in the same run:
// reading a file, splitting it into lines and writing them out with CR LF. cli_bench measures
// quorvel-cli as a whole process.
// A benchmark, not a test: it prints figures and judges them against the targets, and is not
// run by ctest.
#include "benchfiles.h"
#include "htmlcorpus.h"
#include "tests/support/scratchfolder.h"

#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/options.h"
#include "engine/textblocks.h"
#include "engine/workpool.h"
#include "files/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kCorpusBytes = 20'000'000;
constexpr std::size_t kDenseLineBytes = 5'000'000;
constexpr std::size_t kDenseLineTags = 100'000;
constexpr int kRepeats = 7;
constexpr std::size_t kCellCount = 160'000;

engine::Options everySwitchOn(bool live)
{
    engine::Options options;
    options.switches.fill(true);
    options.set(engine::Switch::Scroll, live);
    return options;
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double megabytesPerSecond(std::size_t bytes, double seconds)
{
    return static_cast<double>(bytes) / 1e6 / seconds;
}

void floorPass(const std::string &input, const std::string &output)
{
    const std::string bytes = bench::readOrThrow(input);
    bench::writePlain(output, engine::joinBlocks(engine::splitIntoBlocks(bytes)));
}

void enginePass(const std::string &input, const std::string &output, const engine::Options &options,
                const engine::RunTuning &tuning)
{
    engine::MemoryDocument document(engine::splitIntoBlocks(bench::readOrThrow(input)));
    engine::optimizationRun(document, options, {}, tuning);
    bench::writePlain(output, document.text());
}

// One run over a fresh document holding `blocks`; only the run is timed.
double runOnlySeconds(const std::vector<std::string> &blocks, const engine::Options &options)
{
    engine::MemoryDocument document(blocks);
    return secondsOf([&] { engine::optimizationRun(document, options); });
}

struct Row
{
    std::string name;
    std::size_t bytes;
    std::function<double()> timeOnce;
    double seconds = 1e300; // the best time seen
};

// Round after round every row runs once, so that a change in the machine's load between
// rows touches the floor and the engine alike; each row keeps its best time.
void measure(std::vector<Row> &rows, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (Row &row : rows)
            row.seconds = std::min(row.seconds, row.timeOnce());
    }
}

void printRow(const Row &row, double floorRate)
{
    const double rate = megabytesPerSecond(row.bytes, row.seconds);
    std::printf("  %-52s %9.1f MB/s  %8.1f ms  %5.2f x floor\n", row.name.c_str(), rate,
                row.seconds * 1000, rate / floorRate);
}

const char *verdict(double ratio)
{
    if (ratio >= 0.5)
        return "meets the target (at least half the floor)";
    if (ratio >= 0.25)
        return "BELOW the target of half the floor, above the limit of a quarter";
    return "FAILS: below a quarter of the floor";
}

} // namespace

int main()
{
    try {
        testsupport::ScratchFolder folder;
        const std::string corpusPath = folder.file("corpus.htm");
        const std::string densePath = folder.file("dense.htm");
        const std::string outputPath = folder.file("out.htm");

        const std::string corpus = bench::generateCorpus(kCorpusBytes, 2024);
        const std::string dense = bench::generateDenseLine(kDenseLineBytes, kDenseLineTags, 7);
        bench::writePlain(corpusPath, corpus);
        bench::writePlain(densePath, dense);
        const std::vector<std::string> corpusBlocks = engine::splitIntoBlocks(corpus);
        const std::vector<std::string> denseBlocks = engine::splitIntoBlocks(dense);
        std::printf("Corpus: %.1f MB in %zu lines; dense line: %.1f MB, %zu tags, 1 line\n"
                    "MB = 10^6 bytes; each figure is the best of %d rounds.\n\n",
                    static_cast<double>(corpus.size()) / 1e6, corpusBlocks.size(),
                    static_cast<double>(dense.size()) / 1e6, kDenseLineTags, kRepeats);

        const engine::Options workingCopy = everySwitchOn(false);
        const engine::Options live = everySwitchOn(true);
        engine::Options withTable = workingCopy;
        withTable.rows = {
            {"x", "windows-1251", "cp1251"}, {"x", "<br>", "<br >"}, {"x", " class=\"cell\"", ""}};

        // The run works the lines of a large document out ahead on every processor; one thread
        // shows the engine's own speed, which is what the dense line is compared with.
        static engine::WorkPool noHelpers(0);
        const engine::RunTuning allThreads;
        const engine::RunTuning oneThread{allThreads.parallelFromBytes, &noHelpers};
        const auto filePass = [&](const std::string &input, const engine::Options &options,
                                  const engine::RunTuning &tuning = {}) {
            return [&outputPath, input, &chosen = options, tuning] {
                return secondsOf([&] { enginePass(input, outputPath, chosen, tuning); });
            };
        };
        // A table row whose find text begins with a letter the line never holds in one of its
        // cases ("td" on "<TD>X</TD>"): its search must not read the rest of the line again
        // at every match, so twice the line takes twice the time.
        const auto cells = [](std::size_t count) {
            std::string line;
            for (std::size_t i = 0; i < count; ++i)
                line += "<TD>X</TD>";
            return engine::splitIntoBlocks(line);
        };
        const std::vector<std::string> halfCells = cells(kCellCount / 2);
        const std::vector<std::string> allCells = cells(kCellCount);
        const engine::Options cellRow = [] {
            engine::Options options;
            options.rows = {{"x", "td", "th"}};
            return options;
        }();
        enum {
            kFloor,
            kWorkingCopy,
            kLive,
            kTable,
            kDense,
            kOneThread,
            kRunAlone,
            kRunAloneDense,
            kHalfCells,
            kAllCells
        };
        std::vector<Row> rows = {
            {"floor: read, split into lines, write with CR LF", corpus.size(),
             [&] { return secondsOf([&] { floorPass(corpusPath, outputPath); }); }},
            {"working-copy mode, every switch on", corpus.size(),
             filePass(corpusPath, workingCopy)},
            {"live mode (chkScroll) on the in-memory document", corpus.size(),
             filePass(corpusPath, live)},
            {"working-copy mode, every switch, 3 table rows", corpus.size(),
             filePass(corpusPath, withTable)},
            {"dense line, working-copy mode, every switch on", dense.size(),
             filePass(densePath, workingCopy)},
            {"working-copy mode, every switch on, one thread", corpus.size(),
             filePass(corpusPath, workingCopy, oneThread)},
            {"run alone (no file work), working-copy mode", corpus.size(),
             [&] { return runOnlySeconds(corpusBlocks, workingCopy); }},
            {"run alone, dense line", dense.size(),
             [&] { return runOnlySeconds(denseBlocks, workingCopy); }},
            {"run alone, td -> th, one line of 80 K <TD>X</TD>", kCellCount / 2 * 10,
             [&] { return runOnlySeconds(halfCells, cellRow); }},
            {"run alone, td -> th, one line of 160 K <TD>X</TD>", kCellCount * 10,
             [&] { return runOnlySeconds(allCells, cellRow); }},
        };
        measure(rows, kRepeats);
        const double floorRate = megabytesPerSecond(rows[kFloor].bytes, rows[kFloor].seconds);

        std::printf("Engine, file to file unless noted (%u processors):\n",
                    std::max(1u, std::thread::hardware_concurrency()));
        for (const Row &row : rows)
            printRow(row, floorRate);

        const Row &corpusRow = rows[kWorkingCopy];
        const Row &denseRow = rows[kDense];
        const Row &oneThreadRow = rows[kOneThread];
        const double ratio = megabytesPerSecond(corpusRow.bytes, corpusRow.seconds) / floorRate;
        const double corpusPerByte = oneThreadRow.seconds / static_cast<double>(oneThreadRow.bytes);
        const double densePerByte = denseRow.seconds / static_cast<double>(denseRow.bytes);
        std::printf("\nWorking-copy mode, every switch on: %.2f x the floor: %s.\n", ratio,
                    verdict(ratio));
        std::printf("Dense line per byte: %.2f x the corpus per byte on one thread (%s).\n",
                    densePerByte / corpusPerByte,
                    densePerByte <= corpusPerByte ? "no slower per byte"
                                                  : "SLOWER per byte than the corpus");
        const double cellGrowth = rows[kAllCells].seconds / rows[kHalfCells].seconds;
        std::printf("Row td -> th on twice the cells: %.2f x the time (%s).\n", cellGrowth,
                    cellGrowth <= 3 ? "linear" : "GROWS FASTER than the line");

    } catch (const std::exception &error) {
        std::fprintf(stderr, "engine_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
