// The floor that quorvel-cli is measured against as a whole process: the least work any
// tool rewriting a page line by line must do. It reads each file, splits it into lines and
// writes them back with CR LF, nothing else.
//
//   cli_floor [--durable] [--copy] [-j N] [-o OUTPUT] FILE...
//
// Without -o each file is rewritten in place. -o names the output file for a single FILE, or
// with a trailing "/" a folder that gets every result under its name. --durable writes a
// temporary file beside the output, fsyncs it, renames it over the output and fsyncs each
// folder once at the end, as an atomic durable save must; without it the output is simply
// truncated and written. -j N works on N files at a time.
//
// --copy copies each file's bytes as they are, a megabyte at a time through one buffer, as
// dd bs=1M does; with --durable (fdatasync, as dd conv=fdatasync) it is the copy that dd would
// make if it kept the old file whole until the new one is on disk: the floor of a durable save
// of a file of that size.
#include "files/pathtext.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    bool durable = false;
    bool copy = false;
    unsigned jobs = 1;
    std::string output;
    std::vector<std::string> inputs;
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "cli_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::string readAll(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info
    {
    };
    if (fd < 0 || fstat(fd, &info) != 0)
        fail("cannot open " + path);
    // One byte more than the file holds, so that the read that finds its end needs no larger
    // buffer: growing one would copy every byte read so far.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + (1 << 16));
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("cannot read " + path);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

// Every line, its LF or CR LF (or nothing, at the end) replaced by CR LF.
std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::size_t length = end;
        if (length > 0 && text[length - 1] == '\r')
            --length;
        out.append(text.data(), length);
        out += "\r\n";
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

void writeAll(int fd, std::string_view bytes, const std::string &path)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail("cannot write " + path);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string folderOf(const std::string &path)
{
    const std::string_view folder = files::folderOfPath(path);
    return folder.empty() ? "." : std::string(folder);
}

void save(const std::string &path, std::string_view bytes, bool durable)
{
    if (!durable) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            fail("cannot create " + path);
        writeAll(fd, bytes, path);
        ::close(fd);
        return;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        fail("cannot create " + temporary);
    writeAll(fd, bytes, temporary);
    if (fsync(fd) != 0 || ::close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
        fail("cannot save " + path);
}

// The bytes of `input` copied to `path` through one buffer of a megabyte.
void copy(const std::string &input, const std::string &path, bool durable)
{
    const int from = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        fail("cannot open " + input);
    std::string temporary = path + ".XXXXXX";
    const int fd = durable ? mkstemp(temporary.data())
                           : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot create " + (durable ? temporary : path));
    std::string buffer(std::size_t{1} << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("cannot read " + input);
        if (got == 0)
            break;
        writeAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(got)), path);
    }
    ::close(from);
    if (!durable) {
        ::close(fd);
        return;
    }
    if (fdatasync(fd) != 0 || ::close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
        fail("cannot save " + path);
}

void syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0)
        fail("cannot sync " + folder);
    ::close(fd);
}

Options parse(int argc, char *argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--durable")
            options.durable = true;
        else if (argument == "--copy")
            options.copy = true;
        else if (argument == "-j" && i + 1 < argc)
            options.jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (argument == "-o" && i + 1 < argc)
            options.output = argv[++i];
        else
            options.inputs.emplace_back(argument);
    }
    if (options.inputs.empty()) {
        std::fprintf(stderr, "usage: cli_floor [--durable] [--copy] [-j N] [-o OUTPUT] FILE...\n");
        std::exit(2);
    }
    return options;
}

std::string outputFor(const Options &options, const std::string &input)
{
    if (options.output.empty())
        return input;
    if (!options.output.ends_with('/'))
        return options.output;
    const std::size_t slash = input.rfind('/');
    return options.output + (slash == std::string::npos ? input : input.substr(slash + 1));
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parse(argc, argv);
    if (options.output.ends_with('/'))
        ::mkdir(options.output.c_str(), 0755);

    std::atomic<std::size_t> next{0};
    std::mutex foldersMutex;
    std::set<std::string> folders;
    const auto work = [&] {
        for (std::size_t i = next++; i < options.inputs.size(); i = next++) {
            const std::string &input = options.inputs[i];
            const std::string output = outputFor(options, input);
            if (options.copy)
                copy(input, output, options.durable);
            else
                save(output, withCrLf(readAll(input)), options.durable);
            if (options.durable) {
                const std::lock_guard lock(foldersMutex);
                folders.insert(folderOf(output));
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 1; j < options.jobs; ++j)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
    for (const std::string &folder : folders)
        syncFolder(folder);
    return 0;
}
