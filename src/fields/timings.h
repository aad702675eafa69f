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
    std::string_view meaning;  // what the timing is, one line in memory-timing terms
};

inline constexpr int nibbleItemCount = 16;  // 0..15
inline constexpr int byteItemCount = 65;    // 0..64

// In reading order; the first five stand in the left column, the rest in the right.
inline constexpr std::array<Timing, 10> timings{{
    {"tRP:", "trpList", timingPos1, TimingPart::HighNibble, "tRP",
     "Row precharge time: clocks from a precharge to the next activate of the same bank"},
    {"tRRD:", "trrdList", timingPos1, TimingPart::LowNibble, "tRRD",
     "Row to row delay: clocks from an activate to the next activate of another bank"},
    {"tRCDRD:", "trcdrdList", timingPos2, TimingPart::HighNibble, "tRCDRD",
     "RAS to CAS delay for reads: clocks from an activate to a read of the open row"},
    {"tRCDWR:", "trcdwrList", timingPos2, TimingPart::LowNibble, "tRCDWR",
     "RAS to CAS delay for writes: clocks from an activate to a write of the open row"},
    {"tRAS:", "trasList", timingPos3, TimingPart::WholeByte, "tRAS",
     "Row active time: clocks a row stays open at least, from its activate to its precharge"},
    {"tDPL (tWR):", "tdplList", timingPos4, TimingPart::HighNibble, "tDPL",
     "Write recovery time: clocks from the last data written to a precharge of the bank"},
    {"tCDLR (tWTR):", "tcdlrList", timingPos4, TimingPart::LowNibble, "tCDLR",
     "Write to read delay: clocks from the last data written to the next read command"},
    {"tRC:", "trcList", timingPos5, TimingPart::WholeByte, "tRC",
     "Row cycle time: clocks from an activate to the next activate of the same bank"},
    {"tFRC:", "tfrcList", timingPos6, TimingPart::WholeByte, "tFRC",
     "Refresh cycle time: clocks from a refresh to the next activate or refresh"},
    {"tMRD:", "tmrdList", timingPos7, TimingPart::WholeByte, "tMRD",
     "Mode register set delay: clocks from a mode register write to the next command"},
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
