#include "fields/imagediff.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sorvane {

namespace {

// Equal bytes are skipped this many at a time.
constexpr std::size_t skipBlock = 4096;

// The first position after p where the field a byte belongs to may change.
Pos nextBoundary(Pos p, Pos length)
{
    Pos next = std::numeric_limits<Pos>::max();
    for (const KnownField& field : knownFields) {
        if (field.pos > p)
            next = std::min(next, field.pos);
        else if (field.pos + field.len > p)
            next = std::min(next, field.pos + field.len);
    }
    if (length >= 1 && length - 1 > p)
        next = std::min(next, length - 1);
    else if (length > p)
        next = std::min(next, length);
    return next;
}

// The run first..last of differing bytes, cut where fields begin and end.
void addRun(std::vector<ChangedRange>& ranges, Pos first, Pos last, Pos length)
{
    for (Pos p = first; p <= last;) {
        const std::optional<KnownField> field = fieldAt(p, length);
        const Pos end = std::min(last, nextBoundary(p, length) - 1);
        if (!ranges.empty() && ranges.back().last == p - 1 && ranges.back().field == field)
            ranges.back().last = end;
        else
            ranges.push_back({p, end, field});
        p = end + 1;
    }
}

}  // namespace

void appendChangedRanges(std::vector<ChangedRange>& ranges, std::span<const std::uint8_t> a,
                         std::span<const std::uint8_t> b, Pos offset, Pos length)
{
    const std::size_t n = std::min(a.size(), b.size());
    const std::uint8_t* x = a.data();
    const std::uint8_t* y = b.data();
    for (std::size_t i = 0; i < n;) {
        const std::size_t blockEnd = std::min(n, i + skipBlock);
        if (std::memcmp(x + i, y + i, blockEnd - i) == 0) {
            i = blockEnd;
            continue;
        }
        for (; i < blockEnd; ++i) {
            if (x[i] == y[i])
                continue;
            std::size_t j = i + 1;
            while (j < n && x[j] != y[j])
                ++j;
            addRun(ranges, offset + static_cast<Pos>(i), offset + static_cast<Pos>(j - 1), length);
            i = j;
        }
    }
}

std::vector<ChangedRange> changedRanges(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    const std::size_t shared = std::min(a.size(), b.size());
    const Pos length = a.size() == b.size() ? static_cast<Pos>(shared) : 0;  // no checksum byte for unequal lengths
    std::vector<ChangedRange> ranges;
    appendChangedRanges(ranges, a.first(shared), b.first(shared), 0, length);
    return ranges;
}

}  // namespace sorvane
