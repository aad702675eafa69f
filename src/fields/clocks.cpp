/*
 * Converts between clock list indices, MHz values and the stored clock and PLL fields of an image.
 * Up to lastSingleStepIndex the list advances by 1 MHz, beyond it by 5 MHz counted from 300.
 * writeClock stores both the PLL setting for the chosen MHz and the MHz number itself.
 */
#include "fields/clocks.h"

#include <cmath>
#include <stdexcept>

#include "image/imageops.h"
#include "image/layout.h"

namespace sorvane {

std::string_view pllSetting(int mhz)
{
    // Outside the table's range this returns an empty view.
    if (mhz < pllTableFirstMhz || mhz > pllTableLastMhz)
        return {};
    return pllTable[static_cast<std::size_t>(mhz - pllTableFirstMhz)];
}

int clockFromIndex(int index)
{
    // Example: index lastSingleStepIndex + 2 gives 2 * 5 + 300 = 310 MHz.
    return index <= lastSingleStepIndex ? index + pllTableFirstMhz : (index - lastSingleStepIndex) * 5 + 300;
}

int indexFromClock(int mhz)
{
    if (mhz <= 300)
        return mhz - pllTableFirstMhz;
    // Remainders 1 and 2 round down, 3 and 4 round up; no tie is possible.
    return lastSingleStepIndex + (mhz - 300 + 2) / 5;
}

std::optional<int> clockItemIndex(int mhz)
{
    // The round trip rejects values between list steps: 307 maps to the index of 305, which gives
    // back 305, not 307, so none.
    const int index = indexFromClock(mhz);
    if (index < 0 || index >= clockItemCount || clockFromIndex(index) != mhz)
        return std::nullopt;
    return index;
}

std::string clockText(int mhz) { return std::to_string(mhz) + " Mhz"; }

std::string clockItemText(int index) { return clockText(clockFromIndex(index)); }

std::string ddrText(int memoryMhz) { return "(" + std::to_string(2 * memoryMhz) + " Mhz DDR)"; }

double pllFrequency(std::string_view pllHex)
{
    // The high byte gives n, the low byte d and p; for 0x0A21, n = 11, d = 2 and p = 2, giving
    // about 39.37.
    const auto value = hexValue(pllHex);
    const unsigned first = value >> 8;
    const unsigned second = value & 0xFF;
    double n = (first & 0x7F) + 1.0;
    if (first & 0x80)
        n *= 2;
    const double d = (second & 0x1F) + 1.0;
    double p = ((second >> 5) & 0x03) + 1.0;
    if (second & 0x80)
        p *= 2;
    return 14.31818 * n / d / p;
}

bool clockFieldInside(const ByteStore& image, Pos clockPos)
{
    // The whole span from the PLL's start to the clock field's end must be inside before
    // writeClock writes anything.
    return image.holds(clockPos - pllOffset, pllOffset + clockLen);
}

std::optional<int> readClock(const ByteStore& image, Pos clockPos)
{
    if (!image.holds(clockPos, clockLen))
        return std::nullopt;
    return static_cast<int>(hexValue(reverseHexPairs(readHex(image, clockPos, clockLen))));
}

std::optional<std::string> readPllSetting(const ByteStore& image, Pos clockPos)
{
    if (!image.holds(clockPos - pllOffset, pllLen))
        return std::nullopt;
    return readHex(image, clockPos - pllOffset, pllLen);
}

void writeClock(ByteStore& image, Pos clockPos, int index)
{
    if (index < 0 || index >= clockItemCount)
        throw std::out_of_range("No clock is listed at index " + std::to_string(index) + ".");
    if (!clockFieldInside(image, clockPos))
        throw std::out_of_range("The clock field at " + std::to_string(clockPos) + " lies outside the image.");
    const int mhz = clockFromIndex(index);
    writeHex(image, pllSetting(mhz), clockPos - pllOffset);
    // The MHz becomes four hex digits passed through reverseHexPairs, matching readClock, which
    // applies reverseHexPairs before hexValue.
    writeHex(image, reverseHexPairs(toHex(static_cast<std::uint32_t>(mhz), 4)), clockPos);
}

}  // namespace sorvane
