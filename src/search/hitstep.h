#pragma once
// Find Next and Find Previous: from the caret to the hit after or before it in
// the results list, round to the other end once there is none.

#include <cstddef>
#include <optional>
#include <span>

#include "image/layout.h"

namespace sorvane {

enum class HitDirection { Next, Previous };

struct HitStep {
    std::size_t index;  // the entry to go to
    bool wrapped;       // past the last hit to the first, or before the first to the last
};

// Among hits in increasing order: Next gives the first hit after pos, Previous
// the last one before it (a hit at pos itself is neither). When there is none,
// the step wraps: Next to the first hit, Previous to the last. No hits: nothing.
// Two binary searches at most, however many hits there are.
std::optional<HitStep> stepToHit(std::span<const Pos> sortedHits, Pos pos, HitDirection direction);

}  // namespace sorvane
