#pragma once
// The expansion ROM header at the start of the image and the PCI data structure
// it points to: what a PC's firmware looks at before it runs the video BIOS.

#include <cstdint>
#include <optional>

#include "image/bytestore.h"

namespace sorvane {

inline constexpr Pos romSignaturePos = 0;      // 55 AA
inline constexpr Pos pciDataPointerPos = 0x18; // 16-bit, little-endian
inline constexpr Pos pciDataLen = 24;          // "PCIR" up to the last-image flag and two reserved bytes

inline constexpr std::uint8_t displayControllerClass = 0x03;
inline constexpr std::uint8_t x86CodeType = 0x00;

// A 16-bit little-endian value; none when its two bytes lie outside the image.
std::optional<std::uint16_t> readWord(const ByteStore& image, Pos pos);

bool hasRomSignature(const ByteStore& image);

struct PciData {
    Pos pos = 0;               // where "PCIR" stands
    std::uint16_t vendorId = 0;
    std::uint16_t deviceId = 0;
    std::uint8_t baseClass = 0;  // 03: display controller
    std::uint8_t subClass = 0;
    std::uint8_t interface = 0;
    std::int64_t imageLength = 0;  // in bytes: the stored count of 512-byte units x 512
    std::uint8_t codeType = 0;     // 00: x86 code for a PC
    bool lastImage = false;        // bit 7 of the indicator: no further image follows
};

// The structure at the pointer at 0x18, when it lies wholly inside the image and
// begins with "PCIR".
std::optional<PciData> readPciData(const ByteStore& image);

}  // namespace sorvane
