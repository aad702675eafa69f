/*
 * Reads and writes the single boot-setting bytes of an image through ByteStore, and maps stored
 * values to list items and back. Readers return none when the byte lies outside the image. Writers
 * check the list index first and then throw out_of_range when the byte lies outside, so a failing
 * call writes nothing.
 */
#include "fields/boot.h"

#include <stdexcept>

namespace sorvane {

namespace {

// One byte at pos, or none when the image does not hold it.
std::optional<int> readFieldByte(const ByteStore& image, Pos pos)
{
    if (!image.holds(pos, 1))
        return std::nullopt;
    return image.readByte(pos);
}

// The value is cast to a byte; `what` names the field in the exception text.
void writeFieldByte(ByteStore& image, Pos pos, int value, const char* what)
{
    if (!image.holds(pos, 1))
        throw std::out_of_range(std::string("The ") + what + " byte at " + std::to_string(pos) +
                                " lies outside the image.");
    image.writeByte(pos, static_cast<std::uint8_t>(value));
}

void requireIndex(int index, std::size_t count, const char* what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= count)
        throw std::out_of_range(std::string("No ") + what + " is listed at index " + std::to_string(index) + ".");
}

}  // namespace

// ---- boot flags ----------------------------------------------------------------

int bootFlagBit(BootFlag flag) { return flag == BootFlag::BootMessages ? bootMessagesBit : softTvBit; }

std::uint8_t withBootFlag(std::uint8_t flags, BootFlag flag, bool on)
{
    // Example: flags 0x22 with BootMessages off clears bit 5 (0x20) and gives 0x02; SoftTv on
    // leaves 0x22 as it is.
    const auto bit = static_cast<std::uint8_t>(1U << bootFlagBit(flag));
    return static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit);
}

std::optional<bool> readBootFlag(const ByteStore& image, BootFlag flag)
{
    const std::optional<int> flags = readFieldByte(image, bootFlagsPos);
    if (!flags)
        return std::nullopt;
    return ((*flags >> bootFlagBit(flag)) & 1) != 0;
}

void writeBootFlag(ByteStore& image, BootFlag flag, bool on)
{
    // Read afresh: the other switch may have changed its bit since the page was read.
    const std::optional<int> flags = readFieldByte(image, bootFlagsPos);
    // The 0 fallback is never stored: when the read failed, writeFieldByte throws for the same
    // position.
    writeFieldByte(image, bootFlagsPos, withBootFlag(static_cast<std::uint8_t>(flags.value_or(0)), flag, on),
                   "boot flags");
}

// ---- message colour ------------------------------------------------------------

std::optional<int> readMessageColor(const ByteStore& image) { return readFieldByte(image, msgColorPos); }

std::optional<MessageColorShown> messageColorShown(int stored)
{
    // Numbers 1 to 16 map to msgColors index stored - 1, so 16 gives index 15; 0 and anything
    // above 16 give none.
    if (stored < 1 || stored > static_cast<int>(msgColors.size()))
        return std::nullopt;
    return MessageColorShown{stored - 1, msgColors[static_cast<std::size_t>(stored - 1)]};
}

std::optional<std::string_view> messageColorItem(int stored)
{
    const std::optional<MessageColorShown> shown = messageColorShown(stored);
    // The number 16 yields list index 15, past the 15 names, so it has no item.
    if (!shown || shown->listIndex >= static_cast<int>(messageColorNames.size()))
        return std::nullopt;
    return messageColorNames[static_cast<std::size_t>(shown->listIndex)];
}

void writeMessageColor(ByteStore& image, int index)
{
    // Index 0..14 becomes colour number 1..15; index 4 stores 5.
    requireIndex(index, messageColorNames.size(), "message colour");
    writeFieldByte(image, msgColorPos, index + 1, "message colour");
}

// ---- display time ----------------------------------------------------------------

std::string displayTimeText(int tenths, std::string_view decimalSeparator)
{
    // Example: 25 tenths with "," gives "2,5 secs"; 30 gives "3 secs" with no separator.
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += decimalSeparator;
        text += std::to_string(tenths % 10);
    }
    return text + " secs";
}

std::optional<int> readDisplayTime(const ByteStore& image) { return readFieldByte(image, dispTimePos); }

void writeDisplayTime(ByteStore& image, int tenths)
{
    // The value stored is the tenths themselves, 0 to 60.
    requireIndex(tenths, displayTimeItemCount, "display time");
    writeFieldByte(image, dispTimePos, tenths, "display time");
}

// ---- TV mode ---------------------------------------------------------------------

std::optional<int> readTvMode(const ByteStore& image) { return readFieldByte(image, tvModePos); }

std::optional<int> tvModeIndex(int code)
{
    // Linear search; the first mode with the code wins.
    for (std::size_t i = 0; i < tvModes.size(); ++i)
        if (tvModes[i].code == code)
            return static_cast<int>(i);
    return std::nullopt;
}

void writeTvMode(ByteStore& image, int index)
{
    requireIndex(index, tvModes.size(), "TV mode");
    // The list index chooses the code: index 2 stores 5.
    writeFieldByte(image, tvModePos, tvModes[static_cast<std::size_t>(index)].code, "TV mode");
}

}  // namespace sorvane
