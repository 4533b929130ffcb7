// The walks over one line against the literal oracle: the built-in passes and the inline
// scanner, on lines from the input carried from one to the next with the scan state; and the
// vector stop masks, the searches for where the passes' texts begin and the text's marks
// against the byte-at-a-time ones.
#include "check.h"
#include "fuzzinput.h"

#include "engine/inlinescanner.h"
#include "engine/linebreaks.h"
#include "engine/options.h"
#include "engine/passstarts.h"
#include "engine/scanstate.h"
#include "engine/stopbytes.h"
#include "engine/tagpasses.h"
#include "engine/textmarks.h"
#include "tests/engine/literal_oracle.h"
#include "tests/support/linerules.h"

#include <string>

// The input is two bytes of switch bits, one byte for the starting scan state, then the text, cut
// at 64 KiB. Missing bytes read as zero, so an empty input still runs, with every switch off, a
// clear state and one empty line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    engine::Options options;
    const unsigned bits = input.byte() | input.byte() << 8;
    for (std::size_t i = 0; i < engine::kSwitchCount; ++i)
        options.switches[i] = (bits >> i) & 1;
    options.rows.clear();
    const unsigned flags = input.byte();
    engine::ScanState fastState;
    fastState.inScript = flags & 1;
    // A script body exists only within a script, so the second bit counts only with the first:
    // flags 3 sets both fields, flags 2 neither.
    fastState.inScriptBody = fastState.inScript && (flags & 2);
    fastState.inStyle = flags & 4;
    fastState.pendingTag = flags & 8;
    // Copied before the first line, then carried separately: each scanner goes on from its own
    // state, never from the other's.
    engine::ScanState literalState = fastState;
    const std::string_view text = input.rest(64 * 1024);

    // The classes a walk stops at, some of them chosen by the switches' bits.
    const auto all = [&](unsigned bit) { return (bits >> bit) & 1 ? ~std::uint64_t{0} : 0; };
    // Each field is a full 64-bit mask, all ones or zero, so a class counts at every position or
    // at none. Bits 0x0009, for example, turn on the first two fields and leave the other five at
    // zero.
    const engine::StopChoice choice{all(0), all(3), all(6), all(9), all(12), all(1), all(4)};
    // The steps grow with the offset (1 to 8 one by one, then 10, 12, 14, 16, 19), which tries
    // every early alignment yet keeps a 64 KiB text quick. Starting at 1 leaves a byte before each
    // window.
    for (std::size_t from = 1; from < text.size(); from += 1 + from / 8) {
        const engine::StopMasks scalar = engine::stopMasksAtScalar(text.data(), from, text.size());
        const std::uint64_t chosen = engine::choose(scalar, choice);
        fuzz::check(engine::windowStopsAt(text.data(), from, text.size(), choice) == chosen,
                    "windowStopsAt");
        for (const engine::StopForm form :
             {engine::StopForm::Sse2, engine::StopForm::Avx2, engine::StopForm::Avx512}) {
            if (!engine::stopFormRuns(form))
                continue;
            const engine::StopMasks vector =
                engine::stopMasksIn(form, text.data(), from, text.size());
            // All the masks are compared, not just the chosen stops, so a difference in a class
            // that the choice leaves out still shows.
            fuzz::check(vector == scalar, "stopMasksIn");
            fuzz::check(engine::windowStopsIn(form, text.data(), from, text.size(), choice) ==
                            chosen,
                        "windowStopsIn");
        }
    }
    for (std::size_t from = 0; from < text.size(); from += 1 + from / 8) {
        fuzz::check(engine::findPassStart(text.data(), from, text.size()) ==
                        engine::findPassStartScalar(text.data(), from, text.size()),
                    "findPassStart");
        fuzz::check(engine::passStartsIn(text.data(), from, text.size()) ==
                        engine::passStartsInScalar(text.data(), from, text.size()),
                    "passStartsIn");
    }
    // The text's marks, read a block at a time, give the same windows and the same lines.
    engine::TextMarks marks(text);
    for (std::size_t from = 0; from < text.size(); from += 1 + from / 8) {
        fuzz::check(marks.passStarts(from) ==
                        engine::passStartsInScalar(text.data(), from, text.size()),
                    "TextMarks::passStarts");
    }
    // This goes back to 0 on marks already asked about offsets near the end. Lines must match as
    // views into the text, by address and length, not just by their bytes.
    for (std::size_t at = 0; at < text.size();) {
        const engine::LineSpan line = marks.lineAt(at);
        const engine::LineSpan expected = engine::lineAt(text, at);
        fuzz::check(line.text.data() == expected.text.data() &&
                        line.text.size() == expected.text.size() && line.next == expected.next,
                    "TextMarks::lineAt");
        at = line.next;
    }

    std::size_t start = 0;
    // With <= the empty line after a final LF is walked too: "a\n" gives "a" and then "". A CR
    // before the LF stays in the line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string fast(text.substr(start, end - start));
        std::string literal = fast;
        testsupport::applyTagPasses(fast, options);
        oracle::applyTagPasses(literal, options);
        fuzz::check(fast == literal, "applyTagPasses");
        testsupport::scanLine(fast, fastState, options);
        oracle::scanLine(literal, literalState, options);
        fuzz::check(fast == literal, "scanLine");
        // Compared after each line, since a wrong state might change the text only some lines
        // later.
        fuzz::check(fastState.pendingTag == literalState.pendingTag &&
                        fastState.inScript == literalState.inScript &&
                        fastState.inScriptBody == literalState.inScriptBody &&
                        fastState.inStyle == literalState.inStyle,
                    "scan state");
        start = end + 1;
    }
    return 0;
}
