// The folded search and the replacing pass against naive references: the search against
// std::string::find on the line's search form, the pass against the literal oracle, which
// redoes every change from the line's start.
#include "check.h"
#include "fuzzinput.h"

#include "engine/bytetext.h"
#include "engine/occurrencepass.h"
#include "tests/engine/literal_oracle.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    std::string find = engine::searchForm(input.text(8));
    const std::string replacement = input.text(8);
    const std::size_t from = input.byte();
    const std::size_t work = static_cast<std::size_t>(input.byte()) << (input.byte() % 10);
    const std::size_t growth = input.byte();
    const std::string line(input.rest(2048));
    const std::string folded = engine::searchForm(line);

    if (!find.empty()) {
        const std::size_t expected = folded.find(find, from);
        fuzz::check(engine::findFolded(line, find, from) == expected, "findFolded");
        // One byte alone: the search for its candidates, with nothing after them to verify.
        const std::size_t expectedChar = folded.find(find.front(), from);
        fuzz::check(engine::findFolded(line, find.substr(0, 1), from) == expectedChar,
                    "findFolded, one byte");
    } else {
        find.push_back('a');
    }

    // Within a work budget and a longest line from the input, and with the engine's own.
    const std::size_t maxLineSize = line.size() + growth;
    std::string fast = line;
    std::string literal = line;
    const engine::PassOutcome outcome = engine::replaceEveryOccurrence(
        fast, find, replacement, engine::PassLimits{work, maxLineSize});
    const oracle::PassEnd end = oracle::replaceEvery(literal, find, replacement, work, maxLineSize);
    fuzz::check(fast == literal, "replaceEveryOccurrence within limits");
    fuzz::check(outcome.tooLarge == (end == oracle::PassEnd::TooLarge),
                "the pass's too-large flag");
    fuzz::check(outcome.outOfWork == (end == oracle::PassEnd::OutOfWork),
                "the pass's out-of-work flag");

    // The engine's budget: the oracle redoes each change from the start, so only rows that
    // never grow the line, on lines it works through quickly (a growing row that keeps
    // re-forming its text makes 64 K changes on a line that grows with each).
    if (replacement.size() <= find.size() && line.size() <= 256) {
        fast = line;
        literal = line;
        engine::replaceEveryOccurrence(fast, find, replacement);
        oracle::replaceEvery(literal, find, replacement);
        fuzz::check(fast == literal, "replaceEveryOccurrence with the engine's budget");
    }
    return 0;
}
