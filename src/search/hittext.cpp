/*
 * Formats hit positions as list entries, copy text and a count, and flags entries whose position
 * appeared before.
 */
#include "search/hittext.h"

#include <unordered_set>

#include "image/imageops.h"

namespace sorvane {

std::string hitEntryText(Pos pos) { return toHex(static_cast<std::uint32_t>(pos), 8); }

std::string hitPositionText(Pos pos)
{
    std::string text = hitEntryText(pos);
    // Only one leading 0 is dropped, so 0000012C becomes 000012C.
    if (text.front() == '0')
        text.erase(0, 1);
    return text;
}

std::string hitListText(std::span<const Pos> positions)
{
    std::string text;
    // Ten characters per entry: up to eight digits plus CR LF.
    text.reserve(positions.size() * 10);
    for (Pos p : positions) {
        text += hitPositionText(p);
        text += "\r\n";
    }
    return text;
}

std::string hitCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " hit" : " hits");
}

std::vector<bool> repeatedHits(std::span<const Pos> positions)
{
    // Equal position texts are equal positions.
    std::vector<bool> repeated(positions.size(), false);
    std::unordered_set<Pos> seen;
    seen.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        repeated[i] = !seen.insert(positions[i]).second;
    return repeated;
}

}  // namespace sorvane
