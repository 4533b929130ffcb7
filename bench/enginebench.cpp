// Throughput of the optimization engine and of quorvel-cli batches, beside a floor measured in
// the same run: reading a file, splitting it into lines and writing them out with CR LF.
// A benchmark, not a test: it prints figures and judges them against the targets, and is not
// run by ctest.
#include "htmlcorpus.h"

#include "engine/atomicfile.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/optionset.h"
#include "engine/textblocks.h"
#include "settings/settingskeys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kCorpusBytes = 20'000'000;
constexpr std::size_t kDenseLineBytes = 5'000'000;
constexpr std::size_t kDenseLineTags = 100'000;
constexpr std::size_t kBatchFiles = 2000;
constexpr std::size_t kBatchFileBytes = 10 * 1024;
constexpr int kRepeats = 7;
constexpr int kBatchRepeats = 3;

engine::PlainOptionSet everySwitchOn(bool live)
{
    engine::PlainOptionSet options;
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

// A plain write without the atomic replacement's fsync, so that the floor is as fast as
// the disk cache allows and the engine is not flattered by a slow floor.
void writePlain(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw std::runtime_error("cannot write " + path);
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

std::string readOrThrow(const std::string &path)
{
    std::optional<std::string> bytes = engine::readWholeFile(path);
    if (!bytes)
        throw std::runtime_error("cannot read " + path);
    return std::move(*bytes);
}

void floorPass(const std::string &input, const std::string &output)
{
    const std::string bytes = readOrThrow(input);
    writePlain(output, engine::joinBlocks(engine::splitIntoBlocks(bytes)));
}

void enginePass(const std::string &input, const std::string &output,
                const engine::OptionSet &options, const engine::RunTuning &tuning)
{
    engine::MemoryDocument document(engine::splitIntoBlocks(readOrThrow(input)));
    engine::optimizationRun(document, options, {}, tuning);
    writePlain(output, document.text());
}

// One run over a fresh document holding `blocks`; only the run is timed.
double runOnlySeconds(const std::vector<std::string> &blocks, const engine::OptionSet &options)
{
    engine::MemoryDocument document(blocks);
    return secondsOf([&] { engine::optimizationRun(document, options); });
}

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

int runAndWait(const std::string &program, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), program);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// The first line break at or before `size`, so that a cut file ends with a whole line.
std::string cutAtLine(const std::string &text, std::size_t size)
{
    const std::size_t end = text.rfind('\n', size);
    return text.substr(0, end == std::string::npos ? size : end + 1);
}

void benchmarkBatch(const std::string &cli, const TempFolder &folder)
{
    const std::string settings = folder.file("bench.ini");
    std::string ini = "[Quorvel]\n";
    for (const std::string_view key : settings::kSwitchKeys)
        ini += std::string(key) + (key == "chkScroll" ? "=0\n" : "=1\n");
    writePlain(settings, ini);

    std::filesystem::create_directory(folder.file("batch"));
    std::vector<std::string> originals;
    std::vector<std::string> paths;
    std::size_t totalBytes = 0;
    for (std::size_t i = 0; i < kBatchFiles; ++i) {
        originals.push_back(cutAtLine(
            bench::generateCorpus(kBatchFileBytes + 8192, 1000 + static_cast<std::uint32_t>(i)),
            kBatchFileBytes));
        paths.push_back(folder.file("batch/page" + std::to_string(i) + ".htm"));
        totalBytes += originals.back().size();
    }

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> firstResult;
    std::printf("\nBatch through %s: %zu files, %.1f MB in all\n", cli.c_str(), kBatchFiles,
                static_cast<double>(totalBytes) / 1e6);
    for (const unsigned jobs : {1u, cores}) {
        double best = 1e300;
        for (int repeat = 0; repeat < kBatchRepeats; ++repeat) {
            for (std::size_t i = 0; i < kBatchFiles; ++i)
                writePlain(paths[i], originals[i]);
            std::vector<std::string> arguments{"-q", "--settings", settings, "-j",
                                               std::to_string(jobs)};
            arguments.insert(arguments.end(), paths.begin(), paths.end());
            const auto start = Clock::now();
            const int status = runAndWait(cli, arguments);
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
            if (status != 0)
                throw std::runtime_error("quorvel-cli failed with status " +
                                         std::to_string(status));
        }
        std::vector<std::string> result;
        for (const std::string &path : paths)
            result.push_back(readOrThrow(path));
        if (firstResult.empty())
            firstResult = result;
        std::printf("  -j %-3u %8.1f files/s %8.1f MB/s  %8.1f ms%s\n", jobs,
                    static_cast<double>(kBatchFiles) / best, megabytesPerSecond(totalBytes, best),
                    best * 1000, result == firstResult ? "" : "  (OUTPUT DIFFERS FROM -j 1!)");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string cli = argc > 1 ? argv[1] : QUORVEL_CLI_EXECUTABLE;
    try {
        TempFolder folder;
        const std::string corpusPath = folder.file("corpus.htm");
        const std::string densePath = folder.file("dense.htm");
        const std::string outputPath = folder.file("out.htm");

        const std::string corpus = bench::generateCorpus(kCorpusBytes, 2024);
        const std::string dense = bench::generateDenseLine(kDenseLineBytes, kDenseLineTags, 7);
        writePlain(corpusPath, corpus);
        writePlain(densePath, dense);
        const std::vector<std::string> corpusBlocks = engine::splitIntoBlocks(corpus);
        const std::vector<std::string> denseBlocks = engine::splitIntoBlocks(dense);
        std::printf(
            "Corpus: %.1f MB in %zu lines; dense line: %.1f MB, %zu tags, 1 line\n"
            "MB = 10^6 bytes; each engine figure is the best of %d rounds, each batch of %d.\n\n",
            static_cast<double>(corpus.size()) / 1e6, corpusBlocks.size(),
            static_cast<double>(dense.size()) / 1e6, kDenseLineTags, kRepeats, kBatchRepeats);

        const engine::PlainOptionSet workingCopy = everySwitchOn(false);
        const engine::PlainOptionSet live = everySwitchOn(true);
        engine::PlainOptionSet withTable = workingCopy;
        withTable.rows = {
            {"x", "windows-1251", "cp1251"}, {"x", "<br>", "<br >"}, {"x", " class=\"cell\"", ""}};

        // The run works the lines of a large document out ahead on every processor; one thread
        // shows the engine's own speed, which is what the dense line is compared with.
        const engine::RunTuning allThreads;
        const engine::RunTuning oneThread{allThreads.parallelFromBytes, 1};
        const auto filePass = [&](const std::string &input, const engine::OptionSet &options,
                                  const engine::RunTuning &tuning = {}) {
            return [&outputPath, input, &chosen = options, tuning] {
                return secondsOf([&] { enginePass(input, outputPath, chosen, tuning); });
            };
        };
        enum { kFloor, kWorkingCopy, kLive, kTable, kDense, kOneThread, kRunAlone, kRunAloneDense };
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

        benchmarkBatch(cli, folder);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "engine_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
