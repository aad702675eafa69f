#include "search/hitmarks.h"

#include <algorithm>
#include <cstdint>
#include <ranges>

namespace sorvane {

bool HitMarks::Layer::covers(Pos pos) const
{
    if (pos >= end)
        return false;
    // All hits of a layer are equally long: only the last one starting at or
    // before pos can reach it.
    const auto after = std::upper_bound(starts.begin(), starts.end(), pos);
    return after != starts.begin() && std::int64_t{pos} - *(after - 1) < length;
}

void HitMarks::reset(Pos n)
{
    layers_.clear();
    size_ = std::max<Pos>(n, 0);
}

void HitMarks::clear() { layers_.clear(); }

void HitMarks::mark(std::span<const Pos> positions, Pos length) { add(true, positions, length); }

void HitMarks::unmark(std::span<const Pos> positions, Pos length) { add(false, positions, length); }

void HitMarks::add(bool on, std::span<const Pos> positions, Pos length)
{
    if (positions.empty() || length <= 0 || (!on && layers_.empty()))
        return;
    std::vector<Pos> starts(positions.begin(), positions.end());
    if (!std::ranges::is_sorted(starts))
        std::ranges::sort(starts);
    // A marking like the one before it joins it: the order between the two does not matter.
    if (!layers_.empty()) {
        Layer& last = layers_.back();
        if (last.on == on && last.length == length && last.end == size_) {
            const auto middle = last.starts.insert(last.starts.end(), starts.begin(), starts.end());
            std::inplace_merge(last.starts.begin(), middle, last.starts.end());
            return;
        }
    }
    layers_.push_back({on, length, size_, std::move(starts)});
}

void HitMarks::resize(Pos n)
{
    size_ = std::max<Pos>(n, 0);
    for (Layer& layer : layers_)
        layer.end = std::min(layer.end, size_);
}

bool HitMarks::marked(Pos pos) const
{
    if (pos < 0)
        return false;
    // The newest layer that covers pos decides. (A plain reverse loop: clang 14,
    // which the fuzz build uses, cannot compile this library's std::views::reverse.)
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer)
        if (layer->covers(pos))
            return layer->on;
    return false;
}

}  // namespace sorvane
