/*
 * Finds the hit to step to with one binary search on the sorted hits, wrapping to the other end
 * when the caret has none beyond it.
 */
#include "search/hitstep.h"

#include <algorithm>

namespace sorvane {

std::optional<HitStep> stepToHit(std::span<const Pos> sortedHits, Pos pos, HitDirection direction)
{
    if (sortedHits.empty())
        return std::nullopt;
    if (direction == HitDirection::Next) {
        const auto after = std::upper_bound(sortedHits.begin(), sortedHits.end(), pos);
        if (after == sortedHits.end())
            return HitStep{0, true};
        return HitStep{static_cast<std::size_t>(after - sortedHits.begin()), false};
    }
    // With hits 16, 40, 90 and pos 40, the search lands on 40 and the step goes to index 0; from
    // pos 10 it lands at the start and wraps to index 2.
    const auto atOrAfter = std::lower_bound(sortedHits.begin(), sortedHits.end(), pos);
    if (atOrAfter == sortedHits.begin())
        return HitStep{sortedHits.size() - 1, true};
    return HitStep{static_cast<std::size_t>(atOrAfter - sortedHits.begin()) - 1, false};
}

}  // namespace sorvane
