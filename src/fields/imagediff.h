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

}  // namespace sorvane
