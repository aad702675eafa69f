/*
 * Reads and writes one memory timing, given its byte and which part of the byte it uses. The two
 * 4-bit parts go through readNibble and writeNibble. A whole byte is read and written directly.
 */
#include "fields/timings.h"

#include <stdexcept>

#include "image/imageops.h"

namespace sorvane {

// A nibble list has items 0..15, a whole-byte list 0..64.
int timingItemCount(TimingPart part) { return part == TimingPart::WholeByte ? byteItemCount : nibbleItemCount; }

// A linear walk in table order returns the first entry whose key matches exactly. An unknown key
// gives nullptr.
const Timing* findTiming(std::string_view key)
{
    for (const Timing& timing : timings)
        if (timing.key == key)
            return &timing;
    return nullptr;
}

std::optional<int> readTiming(const ByteStore& image, Pos pos, TimingPart part)
{
    // One test covers all three parts, since each lives in the same single byte.
    if (!image.holds(pos, 1))
        return std::nullopt;
    switch (part) {
    case TimingPart::HighNibble: return readNibble(image, Nibble::High, pos);
    case TimingPart::LowNibble: return readNibble(image, Nibble::Low, pos);
    case TimingPart::WholeByte: break;
    }
    return image.readByte(pos);
}

void writeTiming(ByteStore& image, Messages& messages, Pos pos, TimingPart part, int value)
{
    switch (part) {
    // writeNibble receives the messages, so a nibble value out of range is reported rather than
    // thrown.
    case TimingPart::HighNibble: writeNibble(image, messages, Nibble::High, pos, value); return;
    case TimingPart::LowNibble: writeNibble(image, messages, Nibble::Low, pos, value); return;
    case TimingPart::WholeByte: break;
    }
    // A whole byte is checked against 0..255, not the 64 the list offers, so a value above the
    // list's items can still be written. That matches readTiming, which returns such a value
    // unchanged.
    if (value < 0 || value > 255)
        throw std::out_of_range("A timing byte holds 0 to 255.");
    if (!image.holds(pos, 1))
        throw std::out_of_range("The timing byte at " + std::to_string(pos) + " lies outside the image.");
    image.writeByte(pos, static_cast<std::uint8_t>(value));
}

}  // namespace sorvane
