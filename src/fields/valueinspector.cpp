/*
 * Turns the bytes at a caret position into the inspector's texts. inspect copies up to four bytes
 * from the position into a buffer (fewer near the end, none at or past it), runs each entry of
 * numberReadings through readNumber, and formats the first byte with readBits. When the position
 * lies in a known clock field, it also adds that field's description. readNumber builds the
 * unsigned value byte by byte and derives the signed form from it by two's complement.
 */
#include "fields/valueinspector.h"

#include <algorithm>

#include "fields/clocks.h"
#include "fields/fieldmap.h"

namespace sorvane {

namespace {

// The widest reading takes this many bytes.
constexpr int widestReading = 4;

}  // namespace

NumberTexts readNumber(std::span<const std::uint8_t> bytes, const NumberReading& reading)
{
    const auto width = static_cast<std::size_t>(reading.width);
    if (bytes.size() < width)
        return {std::string(tooFewBytes), std::string(tooFewBytes)};
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Big order takes the bytes as stored, while Little walks them from the last one, so the
        // bytes 34 12 read as 16-bit LE give 0x1234 = 4660.
        const std::size_t index = reading.order == ByteOrder::Big ? i : width - 1 - i;
        value = value << 8 | bytes[index];
    }
    // Two's complement: when the top bit is set, 2^(8·width) is subtracted. For the one byte FF
    // this gives 255 − 256 = −1, and for width 4 signBit << 1 is 2^32, which still fits in int64.
    const std::uint64_t signBit = std::uint64_t{1} << (8 * width - 1);
    const std::int64_t signedValue =
        (value & signBit) ? static_cast<std::int64_t>(value) - static_cast<std::int64_t>(signBit << 1)
                          : static_cast<std::int64_t>(value);
    return {std::to_string(value), std::to_string(signedValue)};
}

std::string readBits(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::string(tooFewBytes);
    std::string bits;
    for (int bit = 7; bit >= 0; --bit)
        bits += (bytes[0] >> bit & 1) ? '1' : '0';
    return bits;
}

Inspection inspect(const ByteStore& image, Pos pos)
{
    std::array<std::uint8_t, widestReading> buffer{};
    // A negative pos counts as having no bytes left.
    const std::int64_t left = pos >= 0 ? std::int64_t{image.byteCount()} - pos : 0;
    const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, widestReading));
    for (std::size_t i = 0; i < count; ++i)
        buffer[i] = image.readByte(pos + static_cast<Pos>(i));
    const std::span<const std::uint8_t> bytes(buffer.data(), count);

    Inspection result;
    for (std::size_t i = 0; i < numberReadings.size(); ++i)
        result.numbers[i] = readNumber(bytes, numberReadings[i]);
    result.bits = readBits(bytes);
    // The field is looked up only when at least one byte lies in the image, so the clock stays
    // empty at the append position.
    if (count > 0) {
        const std::optional<KnownField> field = fieldAt(pos, image.byteCount());
        if (field && field->kind == FieldKind::Clock)
            result.clock = describeField(image, *field).value_or(std::string());
    }
    return result;
}

}  // namespace sorvane
