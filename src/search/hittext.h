#pragma once
// The texts of the hit list: each entry shows a hit's position in 8 hex digits;
// the copy commands and the list's own commands work with its position text.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/layout.h"

namespace sorvane {

// Exactly 8 upper-case hex digits: 0000012C for 300.
std::string hitEntryText(Pos pos);

// The entry text without its leading 0: 000012C for 300. From 0x10000000 on the
// first digit is not a 0 and stays, so the text always stands for the hit itself.
std::string hitPositionText(Pos pos);

// Each position text followed by CR LF, in the order given; empty for none.
std::string hitListText(std::span<const Pos> positions);

// How many hits a list holds, in words: "0 hits", "1 hit", "524288 hits".
std::string hitCountText(std::size_t count);

// One flag per entry: true where its position text repeats an earlier entry's.
std::vector<bool> repeatedHits(std::span<const Pos> positions);

}  // namespace sorvane
