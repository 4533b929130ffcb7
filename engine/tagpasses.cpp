#include "tagpasses.h"

#include "bytetext.h"
#include "occurrencepass.h"
#include "options.h"
#include "rules.h"
#include "runrules.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine {

namespace {

using PassMask = unsigned;

bool occursAt(std::string_view line, std::size_t at, std::string_view find)
{
    if (line.size() - at < find.size())
        return false;
    for (std::size_t i = 0; i < find.size(); ++i) {
        if (searchFold(line[at + i]) != find[i])
            return false;
    }
    return true;
}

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

void findPassesStartingWith(std::string_view line, char start, PassMask wanted, PassMask &found)
{
    const char *const begin = line.data();
    const char *const end = begin + line.size();
    for (const char *at = begin; (wanted & ~found) && at < end; ++at) {
        at = static_cast<const char *>(std::memchr(at, start, static_cast<std::size_t>(end - at)));
        if (at == nullptr)
            return;
        const auto offset = static_cast<std::size_t>(at - begin);
        const int pass = candidatePass(line, offset);
        if (pass >= 0 && (wanted & (1u << pass)) && occursAt(line, offset, kTagPasses[pass].find))
            found |= 1u << pass;
    }
}

// Which of the `wanted` built-in passes find their text in the line, in one walk over the
// line's '<' (and, for &nbsp;, '&') characters instead of one search per pass.
PassMask occurringPasses(std::string_view line, PassMask wanted)
{
    const PassMask nbsp = 1u << kPassKeys.entity;
    PassMask found = 0;
    findPassesStartingWith(line, '<', wanted & ~nbsp, found);
    findPassesStartingWith(line, '&', wanted & nbsp, found);
    return found;
}

// The built-in passes [from, to).
constexpr PassMask passRange(std::size_t from, std::size_t to)
{
    PassMask range = 0;
    for (std::size_t i = from; i < to; ++i)
        range |= 1u << i;
    return range;
}

// Runs the built-in passes [from, to) that are `enabled`, of which `present` are known to
// occur in the line and the others known not to; a pass that changes the line may form the
// text of a later one, so the later ones are looked for again. True when the line changed.
bool runBuiltInPasses(std::string &line, std::size_t from, std::size_t to, PassMask enabled,
                      PassMask present)
{
    PassMask later = passRange(from, to) & enabled;
    present &= later;
    bool changed = false;
    for (std::size_t i = from; i < to && present; ++i) {
        later &= ~(1u << i);
        if (!(present & (1u << i)))
            continue;
        const TagPass &pass = kTagPasses[i];
        // A change may form the text of a later pass; one already present is simply run.
        if (replaceEveryOccurrence(line, pass.find, pass.replacement ? pass.replacement : "") > 0) {
            changed = true;
            present |= occurringPasses(line, later & ~present);
        }
    }
    return changed;
}

// False when a row stopped for the room; `changed` tells whether any row changed the line.
bool runReplacementTable(std::string &line, const RunRules &rules, LineRoom &room, bool &changed)
{
    for (const RunRules::Row &row : rules.rows) {
        const PassLimits limits{passWorkBudget(line.size(), row.find, row.replacement),
                                room.maxSize};
        const PassOutcome outcome = replaceEveryOccurrence(line, row.find, row.replacement, limits);
        changed = changed || outcome.replacements > 0;
        if (outcome.tooLarge) {
            room.stoppedRow = row.tableIndex;
            return false;
        }
        room.peak = std::max(room.peak, line.size());
    }
    return true;
}

} // namespace

bool applyTagPasses(std::string &line, const RunRules &rules, LineRoom &room)
{
    // One walk finds the passes of both groups; the second group looks again only when
    // something changed the line in between (the left trim cannot: no pass text begins with
    // a byte it drops).
    const PassMask enabled = rules.passMask;
    PassMask present = enabled ? occurringPasses(line, enabled) : 0;
    bool changed = runBuiltInPasses(line, 0, kTablePassIndex, enabled, present);
    if (!runReplacementTable(line, rules, room, changed))
        return false;
    if (rules.isOn(Switch::BS))
        trimLeft(line);
    const PassMask second = passRange(kTablePassIndex, kTagPasses.size()) & enabled;
    if (changed)
        present = second ? occurringPasses(line, second) : 0;
    runBuiltInPasses(line, kTablePassIndex, kTagPasses.size(), enabled, present);
    return true;
}

void applyTagPasses(std::string &line, const Options &options)
{
    LineRoom room;
    applyTagPasses(line, RunRules(options), room);
}

} // namespace engine
