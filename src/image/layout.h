#pragma once
// Fixed positions of every field Sorvane knows inside an XGI video BIOS image.
// The same for XG20 and both XG40 revisions.

#include <cstdint>

namespace sorvane {

using Pos = std::int32_t;  // positions, counts and lengths are signed 32-bit

inline constexpr Pos sizeBytePos = 2;  // image size in units of 512 bytes
inline constexpr Pos sizeUnit = 512;

inline constexpr Pos versionPos = 6;
inline constexpr Pos versionLen = 8;
inline constexpr Pos datePos = 44;
inline constexpr Pos dateLen = 19;
inline constexpr Pos vendorIdPos = 74;   // sub vendor ID, 16-bit little-endian
inline constexpr Pos subsysIdPos = 76;   // sub system ID, 16-bit little-endian
inline constexpr Pos subIdLen = 2;       // either sub ID
inline constexpr Pos deviceIdLen = 4;    // 74..77 read together identify the device
inline constexpr Pos dispTimePos = 86;
inline constexpr Pos bootFlagsPos = 87;  // bit 5: show boot messages, bit 1: soft TV
inline constexpr Pos tvModePos = 95;
inline constexpr Pos memClockPos = 147;  // MHz, 16-bit little-endian; PLL at memClockPos - 3
inline constexpr Pos coreClockPos = 187; // MHz, 16-bit little-endian; PLL at coreClockPos - 3
inline constexpr Pos pllOffset = 3;      // the PLL setting lies this many bytes before its clock
inline constexpr Pos clockLen = 2;
inline constexpr Pos pllLen = 2;
inline constexpr Pos timingPos1 = 368;
inline constexpr Pos timingPos2 = 376;
inline constexpr Pos timingPos3 = 384;
inline constexpr Pos timingPos4 = 392;
inline constexpr Pos timingPos5 = 400;
inline constexpr Pos timingPos6 = 408;
inline constexpr Pos timingPos7 = 416;
inline constexpr Pos signonPos = 512;
inline constexpr Pos signonLen = 59;
inline constexpr Pos msgColorPos = 572;
inline constexpr Pos productPos = 732;
inline constexpr Pos productLen = 19;
inline constexpr Pos memVoltPos = 1342;
inline constexpr Pos memVoltLen = 4;

}  // namespace sorvane
