// The optimization run with switches and a replacement table taken from the input, on the
// document that follows them: the literal oracle, the line run (serial and worked out ahead
// on threads) and the flat run (serial and on a pool, handed over in small pieces) must give
// the same text, record and hazards, or stop at the same line and row for the same reason.
// Each input runs without protections and then with them, where the oracle, which knows none,
// is left out: blocks, comments and scripts nested or crossed in any way must still end the
// run.
#include "check.h"
#include "fuzzinput.h"

#include "engine/flatrun.h"
#include "engine/memorydocument.h"
#include "engine/optimizationrun.h"
#include "engine/outputsink.h"
#include "engine/textblocks.h"
#include "engine/textlimit.h"
#include "engine/workpool.h"
#include "tests/engine/literal_oracle.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace engine;

// A live run with a row that breaks lines works on among the lines that row made: its
// figures are the rules' on the lines it met, not the document's measure.
bool recordMayNotBalance(const Options &options)
{
    if (!options.isOn(Switch::Scroll))
        return false;
    for (const ReplacementRow &row : options.rows) {
        if (row.replacement.find_first_of("\r\n") != std::string::npos)
            return true;
    }
    return false;
}

// The text a run leaves, or where it stopped.
struct Outcome
{
    std::string text;
    std::optional<std::tuple<std::int64_t, std::int64_t, bool>> stop; // line, row, too large
};

template <typename Work> Outcome outcomeOf(Work &&work)
{
    Outcome outcome;
    try {
        outcome.text = work();
    } catch (const RunStoppedError &error) {
        outcome.text.clear();
        outcome.stop = std::make_tuple(error.line(), error.row(),
                                       dynamic_cast<const TextTooLargeError *>(&error) != nullptr);
    }
    return outcome;
}

bool operator==(const Outcome &a, const Outcome &b)
{
    return a.stop == b.stop && (a.stop || a.text == b.text);
}

Options optionsFrom(fuzz::FuzzInput &input)
{
    Options options;
    const unsigned bits = input.byte() | input.byte() << 8;
    for (std::size_t i = 0; i < kSwitchCount; ++i)
        options.switches[i] = (bits >> i) & 1;
    options.rows.clear();
    const std::size_t rows = input.byte() % 5;
    for (std::size_t i = 0; i < rows; ++i) {
        // A blank mark or find text leaves the row out; a blank replacement deletes.
        ReplacementRow row;
        row.mark = input.byte() % 8 == 0 ? "" : "x";
        row.find = input.text(6);
        row.replacement = input.text(6);
        options.rows.push_back(std::move(row));
    }
    return options;
}

// The run's record accounts for every byte it removed or added.
void checkBalanced(const RunRecord &record, std::uint64_t before, std::uint64_t after)
{
    fuzz::check(record.bytesRemoved() ==
                    static_cast<std::int64_t>(before) - static_cast<std::int64_t>(after),
                "the record's figures do not add up to the bytes the run removed");
}

std::string flatText(std::string_view text, const Options &options, WorkPool &pool,
                     std::size_t chunkBytes, std::size_t pieceBytes, std::uint64_t sizeLimit,
                     RunRecord &record, std::vector<Hazard> &hazards)
{
    FlatRunTuning tuning;
    tuning.sizeLimit = sizeLimit;
    tuning.parallelFromBytes = 0;
    tuning.pool = &pool;
    tuning.chunkBytes = chunkBytes;
    // Now and then every line reached in the clear state is a point to take a chunk's rest
    // from, so that joins after such points reach back over them.
    tuning.syncSpacing = chunkBytes % 2 == 0 ? 1 : 1024;
    tuning.pieceBytes = pieceBytes;
    StringSink sink;
    FlatRunResult result = flatOptimizationRun(text, options, sink, tuning);
    record = std::move(result.record);
    hazards = std::move(result.hazards);
    if (!recordMayNotBalance(options))
        checkBalanced(record, result.lengthBefore, result.lengthAfter);
    return std::move(sink.text());
}

void checkEveryPath(const std::string &text, const Options &options, std::size_t chunkBytes,
                    std::size_t pieceBytes)
{
    static WorkPool noHelpers(0);
    static WorkPool pool(2);
    // Rows that feed on their own output reach a limit of 1 MB in a moment, where the real one
    // (64 MB and more) would take each run seconds; every path gets the same.
    const std::uint64_t sizeLimit = 64 * text.size() + (1 << 20);

    RunRecord serialRecord, aheadRecord, flatRecord, flatAheadRecord;
    std::vector<Hazard> serialHazards, aheadHazards, flatHazards, flatAheadHazards;
    const auto lineRun = [&](const RunTuning &tuning, RunRecord &record,
                             std::vector<Hazard> &hazards) {
        MemoryDocument document = MemoryDocument::fromText(text);
        RunResult result = optimizationRun(document, options, {}, tuning);
        record = std::move(result.record);
        hazards = std::move(result.hazards);
        if (!recordMayNotBalance(options))
            checkBalanced(record, result.lengthBefore, result.lengthAfter);
        return document.text();
    };
    const Outcome serial = outcomeOf([&] {
        return lineRun(RunTuning{SIZE_MAX, &noHelpers, sizeLimit}, serialRecord, serialHazards);
    });
    const Outcome ahead = outcomeOf([&] {
        return lineRun(RunTuning{0, &pool, sizeLimit}, aheadRecord, aheadHazards);
    });
    fuzz::check(ahead == serial, "lines worked out ahead differ from the serial run");
    const Outcome flat = outcomeOf([&] {
        return flatText(text, options, noHelpers, chunkBytes, pieceBytes, sizeLimit, flatRecord,
                        flatHazards);
    });
    fuzz::check(flat == serial, "the flat run differs from the line run");
    const Outcome flatAhead = outcomeOf([&] {
        return flatText(text, options, pool, chunkBytes, pieceBytes, sizeLimit, flatAheadRecord,
                        flatAheadHazards);
    });
    fuzz::check(flatAhead == serial, "the flat run on the pool differs from the line run");
    if (!serial.stop) {
        fuzz::check(aheadRecord == serialRecord, "lines worked out ahead give another record");
        fuzz::check(flatRecord == serialRecord, "the flat run gives another record");
        fuzz::check(flatAheadRecord == serialRecord,
                    "the flat run on the pool gives another record");
        fuzz::check(aheadHazards == serialHazards && flatHazards == serialHazards &&
                        flatAheadHazards == serialHazards,
                    "the paths find other hazards");
    }

    // The oracle redoes each change from the line's start: only results of a size it works
    // through quickly are compared with it (tables that feed on their own output make more).
    // It stops at the real limit, which the results have then not reached.
    if (options.protect || serial.stop || serial.text.size() > 64 * 1024)
        return;
    const Outcome literal = outcomeOf([&] {
        oracle::TextDocument document(joinBlocks(splitIntoBlocks(text)));
        oracle::run(document, options);
        return document.text();
    });
    fuzz::check(literal == serial, "the run differs from the literal oracle");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    Options options = optionsFrom(input);
    const std::size_t chunkBytes = 1 + input.byte() % 64;
    const std::size_t pieceBytes = 1 + input.byte() % 64;
    const std::string text(input.rest(2048));
    for (const bool protect : {false, true}) {
        options.protect = protect;
        checkEveryPath(text, options, chunkBytes, pieceBytes);
    }
    return 0;
}
