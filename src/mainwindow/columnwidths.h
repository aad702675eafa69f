#pragma once
// How wide the columns of a table are: each as wide as its content where they
// all fit, the last one taking what is left; where they do not, the widest are
// cut to one width and the narrower ones keep theirs. Pure arithmetic, no Qt.

#include <algorithm>
#include <numeric>
#include <span>
#include <vector>

namespace sorvane {

inline std::vector<int> fitColumns(std::span<const int> wanted, int available)
{
    std::vector<int> widths(wanted.begin(), wanted.end());
    if (widths.empty())
        return widths;
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    if (total <= available) {
        widths.back() += available - total;
        return widths;
    }
    // The narrowest first: each keeps its width while it is no wider than an even
    // share of what is left; from the first wider one on, all get that share.
    std::vector<std::size_t> order(widths.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return widths[a] < widths[b]; });
    int left = std::max(0, available);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int count = static_cast<int>(order.size() - i);
        if (widths[order[i]] * count <= left) {
            left -= widths[order[i]];
            continue;
        }
        // The cut columns share what is left; the pixels an even split leaves over
        // go to the first of them in the table.
        std::vector<std::size_t> cut(order.begin() + static_cast<std::ptrdiff_t>(i), order.end());
        std::sort(cut.begin(), cut.end());
        for (std::size_t k = 0; k < cut.size(); ++k)
            widths[cut[k]] = left / count + (static_cast<int>(k) < left % count ? 1 : 0);
        break;
    }
    return widths;
}

}  // namespace sorvane
