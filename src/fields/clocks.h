#pragma once
// The 3D core and memory clocks: the list of offered clocks, the rules between a
// list index and a clock, and the PLL setting that belongs to each clock.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "image/bytestore.h"

namespace sorvane {

inline constexpr int pllTableFirstMhz = 85;
inline constexpr int pllTableLastMhz = 400;
inline constexpr int clockItemCount = 236;   // 85..300 in steps of 1, 305..400 in steps of 5
inline constexpr int lastSingleStepIndex = 215;  // index of 300 MHz

// PLL setting per clock in MHz (index = MHz - 85); empty where no list item exists.
// The two hex bytes are stored in the order written (first two digits first).
// 192 MHz holds 6A23: the 6A22 once listed there gives 255 MHz on the clock
// synthesizer, a third above the clock picked.
inline constexpr std::array<std::string_view, pllTableLastMhz - pllTableFirstMhz + 1> pllTable{
    "4662", "4762", "4862", "4962", "4A62", "6463", "4B62", "4C62", "4D62", "3A42",
    "3B42", "6444", "3C42", "6644", "3D42", "3761", "5443", "2A41", "4042", "3923",
    "2B41", "5843", "2C41", "4342", "3C23", "4442", "5C43", "2E41", "4642", "2F41",
    "2F41", "4842", "3041", "6243", "3141", "4223", "4B42", "3241", "6643", "3341",
    "6843", "4E42", "4F42", "6A43", "3541", "6C43", "3641", "5242", "3722", "4A23",
    "7025", "2521", "7225", "4C23", "6024", "2621", "3A22", "6224", "3B22", "7825",
    "5023", "3C22", "2821", "3D22", "5223", "2921", "5323", "5423", "3F22", "2A21",
    "4022", "5623", "2B21", "4122", "5823", "4222", "2C21", "4322", "5A23", "5B23",
    "2D21", "5C23", "4522", "2E21", "4622", "5E23", "4722", "2F21", "7824", "4822",
    "3021", "7A24", "6223", "7B24", "3121", "7D24", "6423", "7E24", "6523", "4C22",
    "6623", "3321", "6723", "6823", "4E22", "6923", "6A23", "6A23", "3521", "6B23",
    "6C23", "5122", "3621", "5222", "6E23", "7C08", "1B01", "7E08", "5405", "3803",
    "2A02", "4704", "1C01", "6506", "4804", "2B02", "3A03", "4904", "7607", "1D01",
    "6806", "7807", "5A05", "3C03", "6A06", "7A07", "6B06", "1E01", "6C06", "2E02",
    "3E03", "4E04", "6E06", "7E07", "1F01", "4F04", "7006", "5004", "7106", "3002",
    "2001", "4103", "7306", "5204", "7406", "4203", "6405", "7506", "2101", "5404",
    "7706", "5504", "4403", "3302", "5604", "2201", "4503", "5704", "3402", "4603",
    "5804", "7C06", "2301", "2301", "7E06", "6C05", "4803", "3602", "5B04", "2401",
    "4903", "5C04", "3702", "4A03", "5D04", "7005", "2501", "3802", "5E04", "7205",
    "4C03", "4C03", "3902", "6004", "2601", "2601", "3A02", "4E03", "6204", "7605",
    "3B02", "7705", "6304", "7805", "6404", "5003", "3C02", "6504", "2801", "7A05",
    "3D02", "3D02", "5203", "6704", "7C05", "2901", "", "", "", "",
    "3F02", "", "", "", "", "4002", "", "", "", "",
    "2B01", "", "", "", "", "4202", "", "", "", "",
    "4302", "", "", "", "", "4402", "", "", "", "",
    "2E01", "", "", "", "", "5E03", "", "", "", "",
    "4702", "", "", "", "", "3001", "", "", "", "",
    "4902", "", "", "", "", "3101", "", "", "", "",
    "3201", "", "", "", "", "3301", "", "", "", "",
    "4E02", "", "", "", "", "3401", "", "", "", "",
    "3501", "", "", "", "", "5102", "", "", "", "",
    "3601", "", "", "", "", "3701",
};

std::string_view pllSetting(int mhz);          // empty when the clock is not offered

int clockFromIndex(int index);                 // list index -> MHz
int indexFromClock(int mhz);                   // MHz -> list index, not limited to the list
// The index of the list item that is exactly this clock; none for a clock no item offers.
std::optional<int> clockItemIndex(int mhz);
std::string clockText(int mhz);                // "403 Mhz"
std::string clockItemText(int index);          // "85 Mhz"
std::string ddrText(int memoryMhz);            // "(500 Mhz DDR)"

// Frequency in MHz that a PLL setting gives on the chip's clock synthesizer.
double pllFrequency(std::string_view pllHex);

// The clock fields. Each covers its PLL setting (pos - 3, two bytes), one untouched
// byte and the clock itself (pos, two bytes, little-endian).
bool clockFieldInside(const ByteStore& image, Pos clockPos);
std::optional<int> readClock(const ByteStore& image, Pos clockPos);  // MHz, none when outside
// The PLL setting stored in front of the clock, as four hex digits in image order
// (the form of pllTable); none when its two bytes lie outside the image.
std::optional<std::string> readPllSetting(const ByteStore& image, Pos clockPos);
// Writes the PLL setting and the clock for the list item `index`. The byte between
// them is not touched. Throws when the field does not lie inside the image.
void writeClock(ByteStore& image, Pos clockPos, int index);

}  // namespace sorvane
