#pragma once
// The ten memory timings: six 4-bit halves of three bytes and four whole bytes.

#include <array>
#include <optional>
#include <string_view>

#include "image/bytestore.h"
#include "image/layout.h"
#include "image/messages.h"

namespace sorvane {

enum class TimingPart { HighNibble, LowNibble, WholeByte };

struct Timing {
    std::string_view caption;
    std::string_view list;  // the list's name
    Pos pos;                // the byte the timing lives in (the list's fieldPos property)
    TimingPart part;
    std::string_view key;   // the short name scripts and profiles use ("tRP", "tDPL")
};

inline constexpr int nibbleItemCount = 16;  // 0..15
inline constexpr int byteItemCount = 65;    // 0..64

// In reading order; the first five stand in the left column, the rest in the right.
inline constexpr std::array<Timing, 10> timings{{
    {"tRP:", "trpList", timingPos1, TimingPart::HighNibble, "tRP"},
    {"tRRD:", "trrdList", timingPos1, TimingPart::LowNibble, "tRRD"},
    {"tRCDRD:", "trcdrdList", timingPos2, TimingPart::HighNibble, "tRCDRD"},
    {"tRCDWR:", "trcdwrList", timingPos2, TimingPart::LowNibble, "tRCDWR"},
    {"tRAS:", "trasList", timingPos3, TimingPart::WholeByte, "tRAS"},
    {"tDPL (tWR):", "tdplList", timingPos4, TimingPart::HighNibble, "tDPL"},
    {"tCDLR (tWTR):", "tcdlrList", timingPos4, TimingPart::LowNibble, "tCDLR"},
    {"tRC:", "trcList", timingPos5, TimingPart::WholeByte, "tRC"},
    {"tFRC:", "tfrcList", timingPos6, TimingPart::WholeByte, "tFRC"},
    {"tMRD:", "tmrdList", timingPos7, TimingPart::WholeByte, "tMRD"},
}};

int timingItemCount(TimingPart part);

// The timing of that short name (exact case); none for any other name.
const Timing* findTiming(std::string_view key);

// The value the timing holds; none when its byte lies outside the image.
// A whole byte above 64 is returned as it is: no list item stands for it.
std::optional<int> readTiming(const ByteStore& image, Pos pos, TimingPart part);

// Writes `value` into the timing. A nibble value outside 0..15 is reported and
// writes nothing.
void writeTiming(ByteStore& image, Messages& messages, Pos pos, TimingPart part, int value);

}  // namespace sorvane
