#include "fields/imagediff.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

// The first position from i on (below n) where x and y differ, n when none does:
// equal blocks are passed over with memcmp, the block that differs eight bytes at a time.
std::size_t firstDifference(const std::uint8_t* x, const std::uint8_t* y, std::size_t i, std::size_t n)
{
    while (i < n) {
        const std::size_t blockEnd = std::min(n, i + skipBlock);
        if (std::memcmp(x + i, y + i, blockEnd - i) == 0) {
            i = blockEnd;
            continue;
        }
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + sizeof(std::uint64_t) <= blockEnd; i += sizeof(std::uint64_t)) {
                std::uint64_t u = 0;
                std::uint64_t v = 0;
                std::memcpy(&u, x + i, sizeof u);
                std::memcpy(&v, y + i, sizeof v);
                if (u != v)
                    return i + static_cast<std::size_t>(std::countr_zero(u ^ v)) / 8;
            }
        }
        for (; i < blockEnd; ++i)
            if (x[i] != y[i])
                return i;
    }
    return n;
}

}  // namespace

void appendChangedRanges(std::vector<ChangedRange>& ranges, std::span<const std::uint8_t> a,
                         std::span<const std::uint8_t> b, Pos offset, Pos length)
{
    const std::size_t n = std::min(a.size(), b.size());
    const std::uint8_t* x = a.data();
    const std::uint8_t* y = b.data();
    for (std::size_t i = firstDifference(x, y, 0, n); i < n;) {
        std::size_t j = i + 1;
        while (j < n && x[j] != y[j])
            ++j;
        addRun(ranges, offset + static_cast<Pos>(i), offset + static_cast<Pos>(j - 1), length);
        i = firstDifference(x, y, j, n);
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
