// Find Next and Find Previous: which entry the caret goes to, and when that wraps.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "search/hitstep.h"

using namespace sorvane;

namespace {

// `index` is the entry of `hits` the step should land on. `wrapped` tells whether reaching it went
// past the last entry (for Next) or before the first (for Previous).
struct StepCase {
    const char* name;
    std::vector<Pos> hits;
    Pos caret;
    HitDirection direction;
    std::optional<std::size_t> index;  // none: no step
    bool wrapped;
};

// gtest uses this to print a failing case by its name instead of dumping the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepToHit : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepToHit, GoesToTheNeighbourOrWraps)
{
    const StepCase& c = GetParam();
    const std::optional<HitStep> step = stepToHit(c.hits, c.caret, c.direction);
    // stepToHit returns nothing only when there are no hits. With any hit there is always a step,
    // if need be by wrapping.
    ASSERT_EQ(step.has_value(), c.index.has_value());
    if (!step)
        return;
    EXPECT_EQ(step->index, *c.index);
    EXPECT_EQ(step->wrapped, c.wrapped);
}

constexpr auto next = HitDirection::Next;
constexpr auto previous = HitDirection::Previous;
// These are ascending positions. A hit the caret sits on, or inside, counts as already reached.
// Next goes to the first hit strictly after the caret: from 6 or 7 it goes to 40. Previous goes to
// the last hit strictly before the caret: from 41 it goes to 40, and from 40 it goes to 6.
const std::vector<Pos> hits{6, 40, 300};

// Cases are named by their index because gtest parameter names allow only letters, digits and
// underscores, and the case names hold spaces and commas. With a single hit and the caret on it,
// both directions wrap back to that same entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepToHit,
    ::testing::Values(StepCase{"next from before the first", hits, 0, next, 0, false},
                      StepCase{"next from a hit goes past it", hits, 6, next, 1, false},
                      StepCase{"next from inside a hit", hits, 7, next, 1, false},
                      StepCase{"next from the last hit wraps", hits, 300, next, 0, true},
                      StepCase{"next past the last hit wraps", hits, 5000, next, 0, true},
                      StepCase{"previous from after the last", hits, 5000, previous, 2, false},
                      StepCase{"previous from a hit goes before it", hits, 40, previous, 0, false},
                      StepCase{"previous from inside a hit", hits, 41, previous, 1, false},
                      StepCase{"previous from the first hit wraps", hits, 6, previous, 2, true},
                      StepCase{"previous before the first hit wraps", hits, 0, previous, 2, true},
                      StepCase{"one hit, caret on it: next wraps to it", {6}, 6, next, 0, true},
                      StepCase{"one hit, caret on it: previous wraps to it", {6}, 6, previous, 0, true},
                      StepCase{"no hits: next", {}, 6, next, std::nullopt, false},
                      StepCase{"no hits: previous", {}, 6, previous, std::nullopt, false}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
