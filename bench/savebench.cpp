// Two choices of the durable save measured on this machine's disk, to choose by measurement:
//  1. how a file is created: a named temporary file renamed over the target, or an unnamed
//     O_TMPFILE file linked in with linkat, with 1 to all processors creating at once, and the
//     latter with no more than four of them creating a file and one linking, as the program;
//  2. how a wave of saves is made durable: one syncfs for the wave and a look at each file's
//     writeback, or fdatasync of each file on 16 threads, then the folder's fsync, each without
//     and while another process keeps writing to the same disk;
//  3. what a large file's durable save costs beside dd conv=fdatasync, which truncates the old
//     file and writes it in place (a crash part way loses both): the save's way and its
//     variants, each replacing the same file, round after round.
// A benchmark, not a test: it prints figures and is not run by ctest.
//
//   save_bench [--files N] [--rounds N] [--large] [FOLDER]   (FOLDER: where, default /tmp;
//                                                            --large: the third part alone)
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 2048;
constexpr std::size_t kWaveSize = 256;
constexpr unsigned kSyncThreads = 16;

void check(bool holds, const char *what)
{
    if (!holds)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void writeAll(int fd, const std::string &bytes)
{
    check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
}

double systemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

// A named temporary file beside the target, written and renamed over it.
void saveNamed(const fs::path &folder, std::size_t index, const std::string &bytes)
{
    const std::string target = (folder / ("page" + std::to_string(index) + ".htm")).string();
    const std::string temporary =
        (folder / (".page" + std::to_string(index) + ".htm.tmp")).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    check(fd >= 0, "open");
    writeAll(fd, bytes);
    check(fchmod(fd, 0644) == 0, "fchmod");
    check(::close(fd) == 0, "close");
    check(::rename(temporary.c_str(), target.c_str()) == 0, "rename");
}

// An unnamed file in the folder, made with its mode, written, looked at and linked under the
// target's name through its descriptor, as the program does.
void linkUnder(int fd, const std::string &target)
{
    struct stat made
    {
    };
    check(fstat(fd, &made) == 0, "fstat");
    check(linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0, "linkat");
    check(::close(fd) == 0, "close");
}

void saveUnnamed(const fs::path &folder, std::size_t index, const std::string &bytes)
{
    const std::string target = (folder / ("page" + std::to_string(index) + ".htm")).string();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    check(fd >= 0, "open O_TMPFILE");
    writeAll(fd, bytes);
    linkUnder(fd, target);
}

// The same with no more than four threads at once creating a file, the step that takes the
// file system's locks on its inode tables; the rest runs on every thread, and the links one
// thread at a time, as the program links a wave's files one group at a time.
std::counting_semaphore<64> g_creators(4);
std::mutex g_linking;

void saveUnnamedCapped(const fs::path &folder, std::size_t index, const std::string &bytes)
{
    const std::string target = (folder / ("page" + std::to_string(index) + ".htm")).string();
    g_creators.acquire();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    g_creators.release();
    check(fd >= 0, "open O_TMPFILE");
    writeAll(fd, bytes);
    const std::lock_guard linking(g_linking);
    linkUnder(fd, target);
}

struct Figures
{
    double seconds = 0;
    double system = 0;
};

// `files` saves into a fresh folder by `threads` threads taking the next index in turn.
Figures createAll(const fs::path &root, std::size_t files, unsigned threads,
                  void (*save)(const fs::path &, std::size_t, const std::string &))
{
    const fs::path folder = root / "created";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
    const std::string bytes(kFileBytes, 'x');
    std::atomic<std::size_t> next{0};
    const double systemBefore = systemSeconds();
    const auto start = Clock::now();
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < files; i = next++)
                    save(folder, i, bytes);
            });
        }
    }
    Figures figures{std::chrono::duration<double>(Clock::now() - start).count(),
                    systemSeconds() - systemBefore};
    fs::remove_all(folder);
    return figures;
}

// Another process that keeps writing to a file in `folder` (and flushing it now and then)
// until it is stopped.
pid_t startDiskWriter(const fs::path &folder)
{
    const pid_t child = fork();
    check(child >= 0, "fork");
    if (child == 0) {
        const std::string path = (folder / "other-writer.bin").string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string block(1 << 20, 'w');
        for (int i = 0; fd >= 0; ++i) {
            if (::write(fd, block.data(), block.size()) < 0)
                break;
            if (i % 64 == 63) {
                fdatasync(fd);
                if (ftruncate(fd, 0) != 0)
                    break;
                lseek(fd, 0, SEEK_SET);
            }
        }
        _exit(0);
    }
    return child;
}

// One wave of saves written, then made durable by `sync`; the time of the flush alone.
Figures flushWave(const fs::path &root, const std::function<void(std::vector<int> &, int)> &sync)
{
    const fs::path folder = root / "wave";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string bytes(kFileBytes, 'y');
    std::vector<int> fds;
    for (std::size_t i = 0; i < kWaveSize; ++i) {
        const std::string path = (folder / ("page" + std::to_string(i) + ".htm")).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        check(fd >= 0, "open");
        writeAll(fd, bytes);
        fds.push_back(fd);
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(folderFd >= 0, "open folder");
    const double systemBefore = systemSeconds();
    const auto start = Clock::now();
    sync(fds, folderFd);
    const Figures figures{std::chrono::duration<double>(Clock::now() - start).count(),
                          systemSeconds() - systemBefore};
    for (const int fd : fds)
        ::close(fd);
    ::close(folderFd);
    fs::remove_all(folder);
    return figures;
}

void syncEachOnThreads(std::vector<int> &fds, int folderFd)
{
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < kSyncThreads; ++t) {
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < fds.size(); i = next++)
                    check(fdatasync(fds[i]) == 0, "fdatasync");
            });
        }
    }
    check(fsync(folderFd) == 0, "fsync folder");
}

// As the program does: the whole file system flushed, then each file asked for its own
// writeback's fault, then the folder flushed for the names.
void syncFileSystem(std::vector<int> &fds, int folderFd)
{
    check(syncfs(folderFd) == 0, "syncfs");
    constexpr unsigned kWaitForAll =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    for (const int fd : fds)
        check(sync_file_range(fd, 0, 0, kWaitForAll) == 0, "sync_file_range");
    check(fsync(folderFd) == 0, "fsync folder");
}

double median(std::vector<double> values);

constexpr std::size_t kLargeFileBytes = 24 << 20;
constexpr std::size_t kWriteBytes = 1 << 20;

void writeInPieces(int fd, const std::string &bytes, std::size_t piece)
{
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        writeAll(fd, bytes.substr(at, std::min(piece, bytes.size() - at)));
}

void syncFolderOf(const fs::path &file)
{
    const int fd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(fd >= 0 && fsync(fd) == 0, "fsync folder");
    ::close(fd);
}

// dd conv=fdatasync: the old file truncated and written in place, then flushed.
void replaceInPlace(const fs::path &target, const std::string &bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, "open");
    writeInPieces(fd, bytes, kWriteBytes);
    check(fdatasync(fd) == 0 && ::close(fd) == 0, "fdatasync");
}

struct LargeSave
{
    bool unnamed = true;   // O_TMPFILE and linkat, or a named temporary file
    bool fullSync = false; // fsync rather than fdatasync
    bool oneWrite = false; // the whole content in one write rather than a megabyte a time
    bool reserve = false;  // fallocate before the writes
};

// A new file beside the target, flushed, put over it by a rename, the folder flushed.
void replaceBySave(const fs::path &target, const std::string &bytes, const LargeSave &how)
{
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".new");
    int fd = -1;
    if (how.unnamed)
        fd = ::open(target.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    else
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    check(fd >= 0, "open");
    if (how.reserve)
        check(fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) == 0, "fallocate");
    writeInPieces(fd, bytes, how.oneWrite ? bytes.size() : kWriteBytes);
    check(fchmod(fd, 0644) == 0, "fchmod");
    check((how.fullSync ? fsync(fd) : fdatasync(fd)) == 0, "flush");
    if (how.unnamed)
        check(linkat(fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0, "linkat");
    check(::close(fd) == 0, "close");
    check(::rename(temporary.c_str(), target.c_str()) == 0, "rename");
    syncFolderOf(target);
}

// Each way of replacing one large file, in turn round after round, the file there before each.
void largeFile(const fs::path &root, int rounds)
{
    const fs::path target = root / "large.htm";
    std::string bytes(kLargeFileBytes, 'z');
    for (std::size_t i = 79; i < bytes.size(); i += 80)
        bytes[i] = '\n';
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"in place, truncated (dd conv=fdatasync)", [&] { replaceInPlace(target, bytes); }},
        {"O_TMPFILE + linkat + rename (the save)", [&] { replaceBySave(target, bytes, {}); }},
        {"named temporary file + rename",
         [&] { replaceBySave(target, bytes, {.unnamed = false}); }},
        {"the save with fsync for fdatasync",
         [&] { replaceBySave(target, bytes, {.fullSync = true}); }},
        {"the save in one write", [&] { replaceBySave(target, bytes, {.oneWrite = true}); }},
        {"the save, its space reserved first",
         [&] { replaceBySave(target, bytes, {.reserve = true}); }},
    };
    replaceInPlace(target, bytes);
    std::vector<std::vector<double>> seconds(ways.size());
    for (int round = -1; round < rounds; ++round) {
        for (std::size_t i = 0; i < ways.size(); ++i) {
            const auto start = Clock::now();
            ways[i].second();
            if (round >= 0)
                seconds[i].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    std::printf("\nA file of %zu MB replaced, each way in turn, median of %d:\n",
                kLargeFileBytes >> 20, rounds);
    for (std::size_t i = 0; i < ways.size(); ++i)
        std::printf("  %-44s %8.1f ms\n", ways[i].first, median(seconds[i]) * 1e3);
    fs::remove(target);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    std::size_t files = 20000;
    int rounds = 5;
    bool largeOnly = false;
    fs::path root = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--files" && i + 1 < argc)
            files = static_cast<std::size_t>(std::atol(argv[++i]));
        else if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--large")
            largeOnly = true;
        else
            root = argument;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    root /= "save-bench-" + std::to_string(getpid());
    try {
        fs::create_directories(root);
        if (largeOnly) {
            largeFile(root, rounds);
            fs::remove_all(root);
            return 0;
        }
        const unsigned all = std::max(1u, std::thread::hardware_concurrency());
        std::printf("%zu files of %zu bytes created in one folder under %s, median of %d:\n", files,
                    kFileBytes, root.c_str(), rounds);
        std::vector<unsigned> counts{1, 2, 4, 8};
        if (all > 8)
            counts.push_back(all);
        for (const unsigned threads : counts) {
            for (const auto &[label, save] :
                 {std::pair{"named temporary file + rename", &saveNamed},
                  std::pair{"O_TMPFILE + linkat", &saveUnnamed},
                  std::pair{"O_TMPFILE + linkat, 4 creating", &saveUnnamedCapped}}) {
                std::vector<double> wall, system;
                for (int round = 0; round < rounds; ++round) {
                    const Figures figures = createAll(root, files, threads, save);
                    wall.push_back(figures.seconds);
                    system.push_back(figures.system);
                }
                std::printf("  %2u threads, %-30s %8.1f ms wall %8.1f ms system\n", threads, label,
                            median(wall) * 1e3, median(system) * 1e3);
            }
        }

        for (const bool otherWriter : {false, true}) {
            std::printf("\nA wave of %zu saves made durable%s, median of %d:\n", kWaveSize,
                        otherWriter ? " while another process writes to the same disk" : "",
                        rounds);
            const pid_t writer = otherWriter ? startDiskWriter(root) : -1;
            std::vector<double> each, eachSystem, whole, wholeSystem;
            for (int round = 0; round < rounds; ++round) {
                const Figures eachWave = flushWave(root, syncEachOnThreads);
                const Figures wholeWave = flushWave(root, syncFileSystem);
                each.push_back(eachWave.seconds);
                eachSystem.push_back(eachWave.system);
                whole.push_back(wholeWave.seconds);
                wholeSystem.push_back(wholeWave.system);
            }
            if (writer > 0) {
                kill(writer, SIGTERM);
                waitpid(writer, nullptr, 0);
            }
            std::printf("  fdatasync of each on %u threads, fsync of the folder %8.1f ms wall "
                        "%8.1f ms system\n",
                        kSyncThreads, median(each) * 1e3, median(eachSystem) * 1e3);
            std::printf("  syncfs, each file's writeback, fsync of the folder %8.1f ms wall "
                        "%8.1f ms system\n",
                        median(whole) * 1e3, median(wholeSystem) * 1e3);
        }
        largeFile(root, rounds);
        fs::remove_all(root);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "save_bench: %s\n", error.what());
        fs::remove_all(root);
        return 1;
    }
    return 0;
}
