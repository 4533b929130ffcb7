#include "engine/linesteps.h"
#include "engine/runrecord.h"
#include "engine/runrules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// The lines kept, in a plain list.
struct KeptList
{
    std::vector<std::string> lines;

    void keepAsRead(std::string_view line) { lines.emplace_back(line); }
    void keep(std::string_view line) { lines.emplace_back(line); }
    void keepTaking(std::string &line) { lines.push_back(line); }
    void drop() {}
    bool takeLast(std::string &line)
    {
        if (lines.empty())
            return false;
        line = lines.back();
        lines.pop_back();
        return true;
    }
    std::uint64_t bytesAround() const { return 0; }
};

std::vector<std::pair<std::int64_t, std::int64_t>> runsOf(const LineSteps &steps)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (const KeptLines &lines : steps.keptLines())
        runs.emplace_back(lines.first, lines.count);
    return runs;
}

TEST(LineSteps, ForgetOnlyWhereLinesThatCanNoLongerBeTakenBackStand)
{
    const RunRules rules(testsupport::optionsWith({Switch::P, Switch::ES}));
    RunRecord record;
    LineSteps steps(rules, LineSteps::kNoLimit, record);
    KeptList store;
    // Lines 1, 3, ..., 19999 kept, each a run of its own; a run of two after them.
    for (int i = 0; i < 10000; ++i) {
        steps.step(store, "a", false);
        steps.step(store, "", false);
    }
    steps.step(store, "<p><pz", false);
    steps.step(store, "<p><pw<p", false);
    ASSERT_EQ(runsOf(steps).size(), 10001u);
    EXPECT_EQ(runsOf(steps).back(), std::make_pair(std::int64_t{20001}, std::int64_t{2}));

    steps.forgetKeptBut(3);
    EXPECT_EQ(runsOf(steps),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{19999, 1}, {20001, 2}}));

    // A line inside the tag left open takes "<pw" back, which its scan from the start then
    // deletes, and the next likewise "<pz": the rest after the tag's end joins "a" of line
    // 19999, where its hazard stands.
    steps.step(store, "x", false);
    steps.step(store, "y", false);
    steps.step(store, "z><pre>q", false);
    ASSERT_EQ(steps.hazards().size(), 1u);
    EXPECT_EQ(steps.hazards()[0], (Hazard{HazardKind::TagNotP, 19999, 2}));
    EXPECT_EQ(store.lines.back(), "aq");
    EXPECT_EQ(runsOf(steps), (std::vector<std::pair<std::int64_t, std::int64_t>>{{19999, 1}}));
}

} // namespace
