#include "fields/imagediff.h"

#include <algorithm>

namespace sorvane {

std::vector<ChangedRange> changedRanges(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    const auto shared = static_cast<Pos>(std::min(a.size(), b.size()));
    const Pos length = a.size() == b.size() ? shared : 0;  // no checksum byte for unequal lengths
    std::vector<ChangedRange> ranges;
    for (Pos p = 0; p < shared; ++p) {
        if (a[static_cast<std::size_t>(p)] == b[static_cast<std::size_t>(p)])
            continue;
        const std::optional<KnownField> field = fieldAt(p, length);
        if (!ranges.empty() && ranges.back().last == p - 1 && ranges.back().field == field)
            ranges.back().last = p;
        else
            ranges.push_back({p, p, field});
    }
    return ranges;
}

}  // namespace sorvane
