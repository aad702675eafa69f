#pragma once
// The memory voltage: one of two known 4-byte patterns.

#include <array>
#include <optional>
#include <string_view>

#include "image/bytestore.h"

namespace sorvane {

struct VoltagePattern {
    std::string_view name;  // the list item
    std::string_view hex;   // the bytes at memVoltPos
};

inline constexpr std::array<VoltagePattern, 2> voltagePatterns{{
    {"Hynix", "02820282"},
    {"Samsung", "03830383"},
}};

// Index of the pattern the image holds; none for any other bytes or a short image.
std::optional<int> readVoltage(const ByteStore& image);
void writeVoltage(ByteStore& image, int index);
// Index of the pattern of that list item name (exact case); none for any other name.
std::optional<int> voltageIndex(std::string_view name);

}  // namespace sorvane
