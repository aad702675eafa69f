#pragma once
// Where two images differ: runs of differing bytes, each cut where a known field
// begins or ends, so that every range belongs to one field or to none.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fields/fieldmap.h"

namespace sorvane {

struct ChangedRange {
    Pos first;  // both ends included
    Pos last;
    std::optional<KnownField> field;
    bool operator==(const ChangedRange&) const = default;
};

// Over the length both images share. The last byte counts as the checksum byte
// only when both images have the same length.
std::vector<ChangedRange> changedRanges(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// The same for two pieces of equal length that stand at image position `offset`
// of images whose checksum byte is the last of `length` bytes (0: none), added to
// `ranges` in position order: a run that goes on from the last range joins it.
// Equal stretches are passed over a block at a time, at the speed of memcmp.
void appendChangedRanges(std::vector<ChangedRange>& ranges, std::span<const std::uint8_t> a,
                         std::span<const std::uint8_t> b, Pos offset, Pos length);

}  // namespace sorvane
