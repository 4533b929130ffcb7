#include "lineforecast.h"

#include "bytetext.h"
#include "inlinescanner.h"
#include "tagpasses.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace engine {

PlainOptionSet snapshotOf(const OptionSet &options)
{
    PlainOptionSet snapshot;
    for (std::size_t i = 0; i < kSwitchCount; ++i)
        snapshot.switches[i] = options.isOn(static_cast<Switch>(i));
    snapshot.rows.clear();
    const std::size_t rows = options.replacementRowCount();
    for (std::size_t i = 0; i < rows; ++i)
        snapshot.rows.push_back(options.replacementRow(i));
    return snapshot;
}

LineForecast::LineForecast(const std::vector<std::string> &lines, const OptionSet &options,
                           unsigned threads)
    : m_entries(lines.size())
{
    auto workOut = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (isBlank(lines[i]))
                continue;
            Entry &entry = m_entries[i];
            entry.result = lines[i];
            applyTagPasses(entry.result, options);
            scanLine(entry.result, entry.endState, options);
            trimRight(entry.result);
            entry.ready = true;
        }
    };

    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(lines.size())));
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> workers;
    const std::size_t share = (lines.size() + threads - 1) / std::max(threads, 1u);
    for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                workOut(std::min(lines.size(), t * share), std::min(lines.size(), (t + 1) * share));
            } catch (...) {
                failures[t] = std::current_exception();
            }
        });
    }
    try {
        workOut(0, std::min(lines.size(), share));
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread &worker : workers)
        worker.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace engine
