// quorvel-cli as users run it: whole processes, timed from outside beside the floor program
// (cli_floor: read, split into lines, write with CR LF) in the same run, round after round so
// that a change in the machine's load touches every row alike; Debian's minify is timed beside
// them when it is installed. A benchmark, not a test: it prints figures and judges them against
// the goals, and is not run by ctest.
//
//   cli_bench [--rounds N] [--only page|utf8|batch|small|window|memory] [QUORVEL_CLI [CLI_FLOOR]]
//   cli_bench --write-inputs DIR     (only writes the inputs, for timing by hand)
#include "benchfiles.h"
#include "engine/textencoding.h"
#include "htmlcorpus.h"
#include "tests/support/programrun.h"
#include "tests/support/scratchfolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPageBytes = 20'000'000;
constexpr std::size_t kDenseLineBytes = 5'000'000;
constexpr std::size_t kDenseLineTags = 100'000;
constexpr std::size_t kBatchFiles = 2000;
constexpr std::size_t kBatchFileBytes = 10 * 1024;
constexpr std::size_t kEmptyLines = 10'000'000;
constexpr std::size_t kUtf8PageSourceBytes = 21'000'000; // about 26 MB once in UTF-8
constexpr std::size_t kSmallPages = 20'000;
constexpr std::size_t kSmallPageBytes = 2048;

int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

struct Row
{
    Row(
        std::string name, std::vector<std::string> words, std::function<void()> before = [] {},
        bool pinned = false)
        : label(std::move(name)), command(std::move(words)), prepare(std::move(before)),
          oneProcessor(pinned)
    {}

    std::string label;
    std::vector<std::string> command;
    std::function<void()> prepare; // before each run, not timed
    bool oneProcessor;
    /// Another tool may refuse some input (minify stops at scripts it cannot parse): its
    /// failure is shown beside its time instead of ending the benchmark.
    bool mayFail = false;
    int exitStatus = 0;
    std::vector<double> seconds;
    std::vector<double> systemSeconds;
    long peakKiB = 0;

    double median() const { return medianOf(seconds); }
    double systemMedian() const { return medianOf(systemSeconds); }

    static double medianOf(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
};

// The peak memory of `command` alone: measured by a small process of this program started
// for it (cli_bench --peak-of COMMAND...), as this one holds the benchmark's inputs.
long peakOf(const std::vector<std::string> &command)
{
    std::vector<std::string> launcher{fs::read_symlink("/proc/self/exe").string(), "--peak-of"};
    launcher.insert(launcher.end(), command.begin(), command.end());
    const std::string report =
        (fs::temp_directory_path() / ("cli-bench-peak-" + std::to_string(getpid()))).string();
    testsupport::timeProgram(launcher, false, report);
    const long peak = std::atol(bench::readOrThrow(report).c_str());
    fs::remove(report);
    return peak;
}

// One warm-up run of each row, then `rounds` rounds in which every row runs once, then one
// more run of each for its peak memory.
void measure(std::vector<Row> &rows, int rounds)
{
    // Each round takes the rows in another order, the same from run to run, so that no row
    // always follows the same one: a run leaves the disk busy for the one after it (the row
    // after dd's durable copy read 10% slower than the same command a row later).
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937 shuffler(2026);
    for (int round = -1; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const std::size_t k : order) {
            Row &row = rows[k];
            row.prepare();
            const testsupport::ProgramTiming timing =
                testsupport::timeProgram(row.command, row.oneProcessor);
            if (timing.exitStatus != 0 && !row.mayFail) {
                throw std::runtime_error(row.command[0] + " failed with status " +
                                         std::to_string(timing.exitStatus));
            }
            row.exitStatus = timing.exitStatus;
            if (round >= 0) {
                row.seconds.push_back(timing.seconds);
                row.systemSeconds.push_back(timing.systemSeconds);
            }
        }
    }
    for (Row &row : rows) {
        row.prepare();
        row.peakKiB = peakOf(row.command);
    }
}

// Prints each row's median and spread, its rate and its speed beside the first row.
void print(const char *title, const std::vector<Row> &rows, std::size_t bytes)
{
    std::printf("\n%s\n", title);
    const double first = rows.front().median();
    for (const Row &row : rows) {
        const auto [low, high] = std::minmax_element(row.seconds.begin(), row.seconds.end());
        std::printf(
            "  %-46s %8.1f ms (%6.1f-%6.1f) %7.1f MB/s %7.1f MB peak  %5.2fx %s%s\n",
            row.label.c_str(), row.median() * 1e3, *low * 1e3, *high * 1e3,
            static_cast<double>(bytes) / 1e6 / row.median(), row.peakKiB / 1024.0,
            first / row.median(), rows.front().label.c_str(),
            row.exitStatus == 0
                ? ""
                : ("  (FAILED, exit status " + std::to_string(row.exitStatus) + ")").c_str());
    }
}

void judge(const std::string &goal, double value, double target, const char *unit,
           bool higherIsBetter = true)
{
    const bool met = higherIsBetter ? value >= target : value <= target;
    const double by = higherIsBetter ? (target - value) / target : (value - target) / target;
    std::printf("  goal %-58s %8.2f%s (target %.2f%s): %s", goal.c_str(), value, unit, target, unit,
                met ? "met\n" : "MISSED");
    if (!met)
        std::printf(" by %.0f%%\n", by * 100);
}

std::string findOnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// The line broken into lines of about 80 bytes, each after a tag's '>' so that no tag goes on
// to the next line.
std::string asShortLines(const std::string &line)
{
    std::string text;
    text.reserve(line.size() + line.size() / 32);
    std::size_t lineStart = 0;
    for (const char c : line) {
        text += c;
        if (c == '>' && text.size() - lineStart >= 80) {
            text += "\r\n";
            lineStart = text.size();
        }
    }
    return text;
}

std::string cutAtLine(const std::string &text, std::size_t size)
{
    const std::size_t end = text.rfind('\n', size);
    return text.substr(0, end == std::string::npos ? size : end + 1);
}

// Every file under `folder` and its bytes, for checking that runs agree.
std::vector<std::pair<std::string, std::string>> contentOf(const fs::path &folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.emplace_back(entry.path().lexically_relative(folder).string(),
                               bench::readOrThrow(entry.path().string()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Setup
{
    std::string cli;
    std::string floor;
    std::string minify;
    std::string settings;
    int rounds = 5;
    int processors = 1;
    std::string only; // "page", "utf8", "batch", "small", "window" or "memory": that part alone
};

std::vector<std::string> ours(const Setup &setup, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {setup.cli, "-q", "--settings", setup.settings});
    return arguments;
}

void singlePage(const Setup &setup, const testsupport::ScratchFolder &folder)
{
    const std::string page = folder.file("page.htm");
    const std::string dense = folder.file("dense.htm");
    const std::string out = folder.file("out.htm");
    const std::string pageBytes = bench::generateCorpus(kPageBytes, 2024);
    bench::writePlain(page, pageBytes);
    const std::string denseLine = bench::generateDenseLine(kDenseLineBytes, kDenseLineTags, 7);
    bench::writePlain(dense, denseLine);
    const std::size_t denseSize = fs::file_size(dense);
    const std::string shortLines = folder.file("dense-short-lines.htm");
    bench::writePlain(shortLines, asShortLines(denseLine));

    std::vector<Row> rows = {
        {"floor", {setup.floor, "-o", out, page}},
        {"floor, durable (fsync + rename)", {setup.floor, "--durable", "-o", out, page}},
        {"quorvel-cli (durable)", ours(setup, {"-o", out, page})},
        {"quorvel-cli on one processor", ours(setup, {"-o", out, page}), [] {}, true},
        // The line copy on the same processor, so that both sides of the one-core goal meet the
        // same neighbours.
        {"floor on one processor", {setup.floor, "-o", out, page}, [] {}, true},
    };
    if (!setup.minify.empty()) {
        rows.push_back({"minify", {setup.minify, "--type", "html", "-o", out, page}});
        rows.back().mayFail = true;
    }
    measure(rows, setup.rounds);
    char title[160];
    std::snprintf(title, sizeof title, "The %.1f MB page, file to file, median of %d:",
                  static_cast<double>(pageBytes.size()) / 1e6, setup.rounds);
    print(title, rows, pageBytes.size());

    std::vector<Row> denseRows = {
        {"floor", {setup.floor, "-o", out, dense}},
        {"quorvel-cli on one processor", ours(setup, {"-o", out, dense}), [] {}, true},
        {"the same bytes as short lines, one processor", ours(setup, {"-o", out, shortLines}),
         [] {}, true},
    };
    measure(denseRows, setup.rounds);
    print("The 5 MB single line (100,000 tags), file to file:", denseRows, denseSize);

    const double floorTime = rows[0].median();
    judge("20 MB page at >= 0.8x the non-durable floor", floorTime / rows[2].median(), 0.8, "x");
    judge("20 MB page never under 0.5x the floor (slowest round)",
          floorTime / *std::max_element(rows[2].seconds.begin(), rows[2].seconds.end()), 0.5, "x");
    judge("one core (taskset): >= 1.0x the one-thread line copy (floor on one processor)",
          rows[4].median() / rows[3].median(), 1.0, "x");
    judge("per core (whole process on one processor) >= 150 MB/s",
          static_cast<double>(pageBytes.size()) / 1e6 / rows[3].median(), 150, " MB/s");
    judge("single file, all processors: >= 0.9x the durable floor",
          rows[1].median() / rows[2].median(), 0.9, "x");
    const double densePerByte = denseRows[1].median() / static_cast<double>(denseSize);
    const double shortPerByte =
        denseRows[2].median() / static_cast<double>(fs::file_size(shortLines));
    judge("5 MB single line time per byte <= its bytes as short lines'",
          densePerByte / shortPerByte, 1.0, "x", false);
}

// The page in UTF-8 (its Cyrillic letters two bytes each), against dd's durable copy: the
// encoding decided from the bytes costs little more than the encoding given.
void utf8Page(const Setup &setup, const testsupport::ScratchFolder &folder)
{
    const std::string page = folder.file("utf8.htm");
    const std::string out = folder.file("out.htm");
    const std::string bytes =
        engine::windows1251ToUtf8(bench::generateCorpus(kUtf8PageSourceBytes, 2025));
    bench::writePlain(page, bytes);
    // Each run writes a new file: one that replaced the output of the row before it would pay
    // for freeing that file's blocks, which costs more after dd's than after ours and is no
    // part of its own work.
    const auto noOutput = [out] { fs::remove(out); };
    std::vector<Row> rows = {
        {"dd conv=fdatasync",
         {"dd", "if=" + page, "of=" + out, "bs=1M", "conv=fdatasync"},
         noOutput},
        {"quorvel-cli --encoding auto", ours(setup, {"--encoding", "auto", "-o", out, page}),
         noOutput},
        {"quorvel-cli --encoding utf-8", ours(setup, {"--encoding", "utf-8", "-o", out, page}),
         noOutput},
        // dd truncates the old file and writes it in place, so that a crash part way loses
        // both; the same copy made as a save makes it, to a new file renamed over the old,
        // shows what keeping the old file whole costs beside it.
        {"floor, durable copy (dd kept atomic)",
         {setup.floor, "--copy", "--durable", "-o", out, page},
         noOutput},
    };
    measure(rows, setup.rounds);
    char title[160];
    std::snprintf(title, sizeof title, "The %.1f MB UTF-8 page, file to file, %d processors:",
                  static_cast<double>(bytes.size()) / 1e6, setup.processors);
    print(title, rows, bytes.size());
    judge("UTF-8 page, auto: >= 0.9x dd conv=fdatasync", rows[0].median() / rows[1].median(), 0.9,
          "x");

    judge("UTF-8 page, auto: <= 1.1x the time of --encoding utf-8",
          rows[1].median() / rows[2].median(), 1.1, "x", false);
}

// The batch's pages in `folder`, made but not written: each path and its bytes.
std::vector<std::pair<std::string, std::string>> batchPages(const fs::path &folder)
{
    fs::create_directories(folder);
    std::vector<std::pair<std::string, std::string>> pages;
    for (std::size_t i = 0; i < kBatchFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page%04zu.htm", i);
        pages.emplace_back((folder / name).string(),
                           cutAtLine(bench::generateCorpus(kBatchFileBytes + 8192,
                                                           1000 + static_cast<unsigned>(i)),
                                     kBatchFileBytes));
    }
    return pages;
}

// Leaves the benchmark's inputs in `folder` for timing or profiling by hand: page.htm,
// dense.htm, empty-lines.htm, settings.ini and the batch's pages in site/.
void writeInputs(const fs::path &folder)
{
    fs::create_directories(folder);
    bench::writePlain((folder / "page.htm").string(), bench::generateCorpus(kPageBytes, 2024));
    bench::writePlain((folder / "dense.htm").string(),
                      bench::generateDenseLine(kDenseLineBytes, kDenseLineTags, 7));
    bench::writePlain((folder / "empty-lines.htm").string(), std::string(kEmptyLines, '\n'));
    bench::writePlain((folder / "settings.ini").string(), bench::everySwitchOnSettings());
    for (const auto &[path, bytes] : batchPages(folder / "site"))
        bench::writePlain(path, bytes);
}

void batch(const Setup &setup, const testsupport::ScratchFolder &folder)
{
    const fs::path source = folder.path() / "site";
    const fs::path output = folder.path() / "out";
    const std::vector<std::pair<std::string, std::string>> originals = batchPages(source);
    std::size_t totalBytes = 0;
    for (const auto &page : originals)
        totalBytes += page.second.size();
    // Each run starts with nothing left to write back from the last one: the file system would
    // write that back within the next run's flushes.
    const auto restore = [&] {
        for (const auto &[path, bytes] : originals)
            bench::writePlain(path, bytes);
        ::sync();
    };
    const auto clearOutput = [&] {
        fs::remove_all(output);
        ::sync();
    };
    restore();
    std::vector<std::string> files;
    for (const auto &file : originals)
        files.push_back(file.first);
    const auto floorCommand = [&](std::vector<std::string> options) {
        options.insert(options.begin(), setup.floor);
        options.insert(options.end(), files.begin(), files.end());
        return options;
    };
    const std::string all = std::to_string(setup.processors);
    const std::string site = source.string();
    const std::string out = output.string() + "/";

    std::vector<Row> inPlace = {
        {"floor -j all", floorCommand({"-j", all}), restore},
        {"floor, durable, -j all", floorCommand({"--durable", "-j", all}), restore},
    };
    std::vector<Row> toFolder = {
        {"floor -j all", floorCommand({"-j", all, "-o", out}), clearOutput},
        {"floor, durable, -j all", floorCommand({"--durable", "-j", all, "-o", out}), clearOutput},
    };
    for (const std::string jobs : {"1", "2", "4", all.c_str(), ""}) {
        const std::string label =
            "quorvel-cli " + (jobs.empty() ? std::string("default -j") : "-j " + jobs);
        std::vector<std::string> options{"-r"};
        if (!jobs.empty())
            options.insert(options.end(), {"-j", jobs});
        std::vector<std::string> inPlaceOptions = options;
        inPlaceOptions.push_back(site);
        inPlace.push_back({label, ours(setup, inPlaceOptions), restore});
        options.insert(options.end(), {"-o", out, site});
        toFolder.push_back({label, ours(setup, options), clearOutput});
    }
    const std::size_t minifyRow = toFolder.size();
    if (!setup.minify.empty()) {
        toFolder.push_back({"minify -r -o DIR/",
                            {setup.minify, "--type", "html", "-r", "-o", out, site},
                            clearOutput});
        toFolder.back().mayFail = true;
    }

    measure(inPlace, setup.rounds);
    restore(); // the rows in place leave their results in the source folder
    measure(toFolder, setup.rounds);
    char title[160];
    std::snprintf(title, sizeof title,
                  "%zu pages of 10 KB (%.1f MB) in place, durable saves, %d processors:",
                  kBatchFiles, static_cast<double>(totalBytes) / 1e6, setup.processors);
    print(title, inPlace, totalBytes);
    print("The same pages written to another folder (-o DIR/):", toFolder, totalBytes);

    // Every -j gives the same bytes, in place and in the output folder.
    std::vector<std::pair<std::string, std::string>> first;
    bool same = true;
    for (const std::string jobs : {"1", all.c_str()}) {
        clearOutput();
        restore();
        testsupport::timeProgram(ours(setup, {"-r", "-j", jobs, "-o", out, site}), false);
        auto result = contentOf(output);
        restore();
        testsupport::timeProgram(ours(setup, {"-r", "-j", jobs, site}), false);
        auto inPlaceResult = contentOf(source);
        same = same && inPlaceResult.size() == result.size() &&
               std::equal(result.begin(), result.end(), inPlaceResult.begin(),
                          [](const auto &a, const auto &b) { return a.second == b.second; });
        if (first.empty())
            first = std::move(result);
        else
            same = same && result == first;
    }
    restore();
    std::printf("  output of -j 1 and -j %s, in place and to a folder: %s\n", all.c_str(),
                same ? "the same bytes" : "DIFFERENT BYTES!");

    if (setup.minify.empty()) {
        std::printf("  minify is not installed (apt install minify): no comparison with it\n");
        return;
    }
    if (toFolder[minifyRow].exitStatus != 0)
        std::printf("  minify failed on some pages: its time covers only what it did\n");
    const double minifyTime = toFolder[minifyRow].median();
    judge("to another folder, default -j, durable: >= 1.3x minify",
          minifyTime / toFolder[minifyRow - 1].median(), 1.3, "x");
    judge("in place, default -j: >= 1.2x minify to another folder",
          minifyTime / inPlace.back().median(), 1.2, "x");
}

// Many small pages to another folder: the cost per file, in system time above all, beside
// cp -r and cp -r followed by sync -f.
void smallPages(const Setup &setup, const testsupport::ScratchFolder &folder)
{
    const fs::path source = folder.path() / "small";
    const fs::path output = folder.path() / "small-out";
    fs::create_directories(source);
    const std::string text = bench::generateCorpus(kSmallPageBytes * 64, 77);
    std::size_t totalBytes = 0;
    for (std::size_t i = 0; i < kSmallPages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page%05zu.htm", i);
        const std::size_t from = (i * 997) % (text.size() - 2 * kSmallPageBytes);
        const std::string bytes = cutAtLine(text.substr(from), kSmallPageBytes);
        bench::writePlain((source / name).string(), bytes);
        totalBytes += bytes.size();
    }
    ::sync();
    const auto clearOutput = [&] {
        fs::remove_all(output);
        ::sync();
    };
    const std::string src = source.string();
    const std::string dst = output.string();
    std::vector<Row> rows = {
        {"cp -r", {"cp", "-r", src, dst}, clearOutput},
        {"cp -r, then sync -f",
         {"sh", "-c", "cp -r \"$0\" \"$1\" && sync -f \"$1\"", src, dst},
         clearOutput},
        {"quorvel-cli -r -o DIR/", ours(setup, {"-r", "-o", dst + "/", src}), clearOutput},
    };
    measure(rows, setup.rounds);
    char title[160];
    std::snprintf(title, sizeof title,
                  "%zu pages of 2 KB (%.1f MB) to another folder, %d processors:", kSmallPages,
                  static_cast<double>(totalBytes) / 1e6, setup.processors);
    print(title, rows, totalBytes);
    for (const Row &row : rows)
        std::printf("  %-46s %8.2f s system time\n", row.label.c_str(), row.systemMedian());
    judge("small pages: system time <= 3x that of cp -r",
          rows[2].systemMedian() / rows[0].systemMedian(), 3.0, "x", false);
    judge("small pages: wall time <= that of cp -r then sync -f",
          rows[2].median() / rows[1].median(), 1.0, "x", false);
}

// The window's F9 on 10 MB and 50 MB in working-copy mode, beside the editor's own limit
// (setPlainText of the result plus the run), as window_bench measures them.
void windowRun(const Setup &setup, const testsupport::ScratchFolder &folder)
{
#ifdef WINDOW_BENCH_EXECUTABLE
    std::printf("\nThe window's F9 (working copy, offscreen), median of %d:\n",
                std::min(setup.rounds, 3));
    for (const int megabytes : {10, 50}) {
        const std::string report = folder.file("f9.txt");
        testsupport::timeProgram({WINDOW_BENCH_EXECUTABLE, "--f9", std::to_string(megabytes),
                                  std::to_string(std::min(setup.rounds, 3))},
                                 false, report);
        int size = 0;
        double seconds = 0, limit = 0, set = 0, run = 0, bareSet = 0;
        if (std::sscanf(bench::readOrThrow(report).c_str(), "F9 %d %lf %lf %lf %lf %lf", &size,
                        &seconds, &limit, &set, &run, &bareSet) != 6)
            throw std::runtime_error("window_bench gave no F9 figures");
        std::printf("  %d MB: F9 %.2f s; limit %.2f s (setPlainText %.2f s + run %.2f s); "
                    "in a bare widget setPlainText %.2f s, F9 %.2fx it plus the run\n",
                    megabytes, seconds, limit, set, run, bareSet, seconds / (bareSet + run));
        if (megabytes == 10)
            judge("window, F9 on 10 MB: <= 1.2x its limit", seconds / limit, 1.2, "x", false);
        else
            judge("window, F9 on 50 MB: <= 3 s", seconds, 3.0, " s", false);
    }
#else
    (void)setup;
    (void)folder;
    std::printf("\nThe window's F9: not measured (built without the desktop program)\n");
#endif
}

void emptyLines(const Setup &setup, const testsupport::ScratchFolder &folder)
{
    const std::string input = folder.file("empty-lines.htm");
    const std::string out = folder.file("out.htm");
    bench::writePlain(input, std::string(kEmptyLines, '\n'));
    std::vector<Row> rows = {
        {"floor", {setup.floor, "-o", out, input}},
        {"quorvel-cli", ours(setup, {"-o", out, input})},
    };
    measure(rows, std::min(setup.rounds, 3));
    print("10 million empty lines (10 MB), peak memory:", rows, kEmptyLines);
    const double peakMB = static_cast<double>(rows[1].peakKiB) / 1024.0;
    const double boundMB = (2.0 * kEmptyLines + 16.0 * kEmptyLines) / (1024.0 * 1024.0);
    judge("peak memory <= 400 MB", peakMB, 400, " MB", false);
    judge("peak memory <= 2x input + 16 bytes a line", peakMB, boundMB, " MB", false);
}

} // namespace

int main(int argc, char *argv[])
{
    Setup setup;
    setup.cli = QUORVEL_CLI_EXECUTABLE;
    setup.floor = CLI_FLOOR_EXECUTABLE;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            setup.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--peak-of" && i + 1 < argc) {
            const std::vector<std::string> command(argv + i + 1, argv + argc);
            std::printf("%ld\n", testsupport::timeProgram(command, false).peakKiB);
            return 0;
        } else if (argument == "--only" && i + 1 < argc) {
            setup.only = argv[++i];
        } else if (argument == "--write-inputs" && i + 1 < argc) {
            writeInputs(argv[++i]);
            return 0;
        } else {
            programs.push_back(argument);
        }
    }
    if (!programs.empty())
        setup.cli = programs[0];
    if (programs.size() > 1)
        setup.floor = programs[1];
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it is known, into a file too
    setup.minify = findOnPath("minify");
    setup.processors = usableProcessors();
    try {
        testsupport::ScratchFolder folder;
        setup.settings = folder.file("bench.ini");
        bench::writePlain(setup.settings, bench::everySwitchOnSettings());
        std::printf(
            "quorvel-cli as a whole process beside the floor, every switch on (working-copy "
            "mode);\n%d usable processors, median of %d rounds after a warm-up, (min-max); "
            "MB = 10^6 bytes.\n",
            setup.processors, setup.rounds);
        if (setup.only.empty() || setup.only == "page")
            singlePage(setup, folder);
        if (setup.only.empty() || setup.only == "utf8")
            utf8Page(setup, folder);
        if (setup.only.empty() || setup.only == "batch")
            batch(setup, folder);
        if (setup.only.empty() || setup.only == "small")
            smallPages(setup, folder);
        if (setup.only.empty() || setup.only == "window")
            windowRun(setup, folder);
        if (setup.only.empty() || setup.only == "memory")
            emptyLines(setup, folder);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cli_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
