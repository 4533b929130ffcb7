#include "tagpasses.h"

#include "bytetext.h"
#include "occurrencepass.h"
#include "options.h"
#include "passstarts.h"
#include "rules.h"
#include "runrules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace {

using PassMask = unsigned;

// The built-in passes by the characters that tell them apart: the one after '<' for opening
// tags, the one after "</" for closing tags, and '&' alone.
struct PassKeys
{
    std::array<signed char, 256> opening{};
    std::array<signed char, 256> closing{};
    signed char entity = -1;

    constexpr PassKeys()
    {
        opening.fill(-1);
        closing.fill(-1);
        for (std::size_t i = 0; i < kTagPasses.size(); ++i) {
            const std::string_view find = kTagPasses[i].find;
            signed char *slot = find[0] == '&'   ? &entity
                                : find[1] == '/' ? &closing[static_cast<unsigned char>(find[2])]
                                                 : &opening[static_cast<unsigned char>(find[1])];
            if (*slot != -1)
                throw "two built-in passes share their distinguishing characters";
            *slot = static_cast<signed char>(i);
        }
    }
};

constexpr PassKeys kPassKeys;

// The passes' texts, to be compared eight bytes at a time.
constexpr std::array<FoldedLiteral, kTagPasses.size()> kPassTexts = [] {
    std::array<FoldedLiteral, kTagPasses.size()> texts{};
    for (std::size_t i = 0; i < kTagPasses.size(); ++i)
        texts[i] = FoldedLiteral(kTagPasses[i].find);
    return texts;
}();

// The length of each built-in pass's replacement, 0 for a deletion.
constexpr std::array<std::size_t, kTagPasses.size()> kReplacementSizes = [] {
    std::array<std::size_t, kTagPasses.size()> sizes{};
    for (std::size_t i = 0; i < kTagPasses.size(); ++i)
        sizes[i] =
            kTagPasses[i].replacement ? std::string_view(kTagPasses[i].replacement).size() : 0;
    return sizes;
}();

// The built-in pass whose text could begin at line[at] ('<' or '&'), or -1.
int candidatePass(std::string_view line, std::size_t at)
{
    if (line[at] == '&')
        return kPassKeys.entity;
    if (at + 2 >= line.size())
        return -1;
    const char second = searchFold(line[at + 1]);
    if (second != '/')
        return kPassKeys.opening[static_cast<unsigned char>(second)];
    return kPassKeys.closing[static_cast<unsigned char>(searchFold(line[at + 2]))];
}

// The built-in passes [from, to).
constexpr PassMask passRange(std::size_t from, std::size_t to)
{
    PassMask range = 0;
    for (std::size_t i = from; i < to; ++i)
        range |= 1u << i;
    return range;
}

// The places of a line where a built-in pass's text may begin, in order, each window of them
// read once. A window, once read, stays right for the places from where the walk has come
// to: a walk that rewrites the line in place rewrites only what lies before.
class PassStartWalk
{
public:
    explicit PassStartWalk(std::string_view line) : m_line(line) {}

    /// The first place at or after `from`, or the line's length.
    std::size_t next(std::size_t from)
    {
        for (;;) {
            if (from < m_window || from - m_window >= kPassStartWindow) {
                if (from >= m_line.size())
                    return m_line.size();
                m_window = from;
                m_bits = passStartsIn(m_line.data(), from, m_line.size());
            }
            if (const std::uint64_t bits = m_bits >> (from - m_window))
                return from + static_cast<std::size_t>(std::countr_zero(bits));
            from = m_window + kPassStartWindow;
        }
    }

private:
    std::string_view m_line;
    std::size_t m_window = static_cast<std::size_t>(-1); // where the window read begins
    std::uint64_t m_bits = 0;
};

// True when a '<' or '&' stands within the few bytes before `at` with no '>' or ';' after it:
// text that could begin a pass's text, which a deletion at `at` would join to what follows.
bool openBefore(std::string_view line, std::size_t at)
{
    constexpr std::size_t kLongestOpening = 12; // "</blockquote" less one byte
    const std::size_t from = at > kLongestOpening ? at - kLongestOpening : 0;
    for (std::size_t i = at; i > from; --i) {
        const char c = line[i - 1];
        if (c == '>' || c == ';')
            return false;
        if (c == '<' || c == '&')
            return true;
    }
    return false;
}

// The first text of one of the `passes` at or after `from`, its pass in `pass`; or the line's
// length.
std::size_t nextOccurrence(std::string_view line, std::size_t from, PassMask passes, int &pass,
                           PassStartWalk &starts)
{
    for (std::size_t at = starts.next(from); at < line.size(); at = starts.next(at + 1)) {
        pass = candidatePass(line, at);
        if (pass >= 0 && (passes & (1u << pass)) && kPassTexts[pass].matchesAt(line, at))
            return at;
    }
    return line.size();
}

// Runs the `passes` of one group, in their order, by replacing their texts in one walk over
// the line's '<' and '&' characters. That gives what running them one after another gives as
// long as no change forms a pass's text with the text around it: no replacement can (each is
// a blank or begins with '<' and is no beginning of a pass's text), no two texts overlap, and
// a deletion can only where text that could begin a pass's text stands right before it; such
// a line is left as it was and false comes back. No replacement is longer than its text, so
// the line is rewritten in place. `changed` tells whether it changed the line.
bool replaceInOneWalk(std::string &line, PassMask passes, bool &changed, LineTally *tally)
{
    // The texts are all found before anything is rewritten, and kept here as the distance
    // from the end of the one before and the pass, four bytes each, up to a bound; a line
    // with more is walked on from the last one kept while it is rewritten.
    constexpr std::size_t kMostKept = 256 * 1024;
    constexpr std::size_t kPassBits = 4;
    constexpr std::size_t kFarthest = std::size_t{1} << (32 - kPassBits);
    static_assert(kTagPasses.size() <= (1u << kPassBits));
    thread_local std::vector<std::uint32_t> kept;
    kept.clear();
    bool keptAll = true;
    std::size_t end = 0; // of the text before
    int pass = -1;
    PassStartWalk starts(line);
    for (std::size_t at = nextOccurrence(line, 0, passes, pass, starts); at < line.size();
         at = nextOccurrence(line, end, passes, pass, starts)) {
        if (kTagPasses[pass].replacement == nullptr && openBefore(line, at))
            return false;
        keptAll = keptAll && kept.size() < kMostKept && at - end < kFarthest;
        if (keptAll)
            kept.push_back(static_cast<std::uint32_t>((at - end) << kPassBits | pass));
        end = at + kTagPasses[pass].find.size();
    }
    if (kept.empty())
        return keptAll;
    char *const text = line.data();
    std::size_t at = kept[0] >> kPassBits;
    pass = static_cast<int>(kept[0] & ((1u << kPassBits) - 1));
    std::size_t written = at;
    for (std::size_t next = 1; at < line.size(); ++next) {
        const TagPass &tag = kTagPasses[pass];
        const std::size_t size = kReplacementSizes[static_cast<std::size_t>(pass)];
        if (size != 0)
            std::memcpy(text + written, tag.replacement, size);
        written += size;
        if (tally)
            tally->note(static_cast<Rule>(pass), static_cast<std::int64_t>(tag.find.size() - size));
        const std::size_t copied = at + tag.find.size();
        if (next < kept.size()) {
            at = copied + (kept[next] >> kPassBits);
            pass = static_cast<int>(kept[next] & ((1u << kPassBits) - 1));
        } else {
            at = keptAll ? line.size() : nextOccurrence(line, copied, passes, pass, starts);
        }
        std::memmove(text + written, text + copied, at - copied);
        written += at - copied;
    }
    line.resize(written);
    changed = true;
    return true;
}

// Runs the built-in passes [from, to) that are `enabled`; true when the line changed.
bool runBuiltInPasses(std::string &line, std::size_t from, std::size_t to, PassMask enabled,
                      LineTally *tally)
{
    const PassMask passes = passRange(from, to) & enabled;
    bool changed = false;
    if (passes == 0 || replaceInOneWalk(line, passes, changed, tally))
        return changed;
    // A deletion may join text into a pass's text: each pass searches the line again.
    for (std::size_t i = from; i < to; ++i) {
        const TagPass &pass = kTagPasses[i];
        if ((passes & (1u << i)) == 0)
            continue;
        const std::string_view replacement = pass.replacement ? pass.replacement : "";
        const std::size_t count = replaceEveryOccurrence(line, pass.find, replacement);
        if (count > 0) {
            changed = true;
            if (tally)
                tally->note(
                    static_cast<Rule>(i),
                    static_cast<std::int64_t>(count * (pass.find.size() - replacement.size())),
                    static_cast<std::uint32_t>(count));
        }
    }
    return changed;
}

// False when a row stopped, for the room or out of work; `changed` tells whether any row changed
// the line.
bool runReplacementTable(std::string &line, const RunRules &rules, LineRoom &room, bool &changed,
                         LineTally *tally)
{
    for (const RunRules::Row &row : rules.rows) {
        const PassLimits limits{
            passWorkBudget(line.size(), row.find, row.replacement, room.maxSize), room.maxSize};
        const PassOutcome outcome = replaceEveryOccurrence(line, row.find, row.replacement, limits);
        changed = changed || outcome.replacements > 0;
        if (tally && outcome.replacements > 0)
            tally->noteRow(row.tableIndex,
                           (static_cast<std::int64_t>(row.find.size()) -
                            static_cast<std::int64_t>(row.replacement.size())) *
                               static_cast<std::int64_t>(outcome.replacements),
                           static_cast<std::uint32_t>(outcome.replacements));
        if (outcome.tooLarge || outcome.outOfWork) {
            room.stoppedRow = row.tableIndex;
            room.outOfWork = outcome.outOfWork;
            return false;
        }
        room.peak = std::max(room.peak, line.size());
    }
    return true;
}

} // namespace

bool applyTagPasses(std::string &line, const RunRules &rules, LineRoom &room, bool lineStart,
                    LineTally *tally)
{
    const PassMask enabled = rules.passMask;
    const auto trimLeftNoted = [&] {
        if (!rules.isOn(Switch::BS) || !lineStart)
            return;
        const std::size_t before = line.size();
        trimLeft(line);
        if (tally && line.size() != before)
            tally->note(Rule::LeftTrim, static_cast<std::int64_t>(before - line.size()));
    };
    if (rules.rows.empty()) {
        // Without a table the passes after it can go in the same walk as those before: the
        // left trim touches no pass's text, and the replacements before the table form none
        // (each begins with '<' and is no beginning of a pass's text).
        trimLeftNoted();
        runBuiltInPasses(line, 0, kTagPasses.size(), enabled, tally);
        return true;
    }
    bool changed = runBuiltInPasses(line, 0, kTablePassIndex, enabled, tally);
    if (!runReplacementTable(line, rules, room, changed, tally))
        return false;
    trimLeftNoted();
    runBuiltInPasses(line, kTablePassIndex, kTagPasses.size(), enabled, tally);
    return true;
}

} // namespace engine
