/*
 * Converts between image bytes and the text forms the editors show: hex pairs, characters, binary
 * digits and nibbles, along with the checksum byte and typed offsets. Reads and writes call
 * requireInside before touching a byte. writeHex can still stop part way when a later pair is not
 * hex. Every checksum is worked out by checksumFor, fed either with a span's sum or with the sum
 * the ByteStore keeps.
 */
#include "image/imageops.h"

#include <limits>
#include <algorithm>
#include <stdexcept>

namespace sorvane {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

}  // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

// The message carries position, count and image size.
void requireInside(const ByteStore& image, Pos pos, Pos count)
{
    if (!image.holds(pos, count))
        throw std::out_of_range("Position " + std::to_string(pos) + " (+" + std::to_string(count) +
                                ") lies outside the image of " + std::to_string(image.byteCount()) +
                                " bytes.");
}

// Caller hands exactly two characters: "7F" gives 7 * 16 + 15 = 127.
std::uint8_t pairValue(std::string_view pair)
{
    const int hi = hexDigitValue(pair[0]);
    const int lo = hexDigitValue(pair[1]);
    if (hi < 0 || lo < 0)
        throw std::invalid_argument("'" + std::string(pair) + "' is not a valid hexadecimal number.");
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

}  // namespace

std::string readHex(const ByteStore& image, Pos pos, Pos count)
{
    // A count of zero or less returns before the range check, so even a position outside the image
    // gives no error.
    if (count <= 0)
        return {};
    requireInside(image, pos, count);
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 2);
    for (Pos p = pos; p < pos + count; ++p) {
        const std::uint8_t b = image.readByte(p);
        // High nibble first: byte 0x3C gives '3' then 'C'.
        text += hexDigits[b >> 4];
        text += hexDigits[b & 0x0F];
    }
    return text;
}

std::string readChars(const ByteStore& image, Pos pos, Pos count)
{
    if (count <= 0)
        return {};
    requireInside(image, pos, count);
    std::string text;
    text.reserve(static_cast<std::size_t>(count));
    for (Pos p = pos; p < pos + count; ++p)
        text += static_cast<char>(image.readByte(p));
    return text;
}

std::string reverseHexPairs(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Reverses the order of bytes, not of digits: "A1B2C3" becomes "C3B2A1". With odd length the
    // leading single character is dropped, so "ABC" gives "BC".
    for (std::size_t end = text.size(); end >= 2; end -= 2)
        out.append(text.substr(end - 2, 2));
    return out;
}

void writeHex(ByteStore& image, std::string_view text, Pos pos)
{
    // Empty or odd text returns before the range check, so neither throws.
    if (text.empty() || text.size() % 2 != 0)
        return;
    const auto count = static_cast<Pos>(text.size() / 2);
    requireInside(image, pos, count);
    for (Pos i = 0; i < count; ++i)
        image.writeByte(pos + i, pairValue(text.substr(static_cast<std::size_t>(i) * 2, 2)));
}

void writeChars(ByteStore& image, std::string_view text, Pos pos)
{
    if (text.empty())
        return;
    requireInside(image, pos, static_cast<Pos>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        image.writeByte(pos + static_cast<Pos>(i), static_cast<std::uint8_t>(text[i]));
}

bool isHex(std::string_view text)
{
    for (char c : text)
        if (hexDigitValue(c) < 0)
            return false;
    return true;
}

std::string toBinary(std::int64_t value, int digits)
{
    // Keeps the lowest `digits` bits, most significant first: toBinary(5, 4) gives "0101", and
    // toBinary(-1, 3) gives "111" from the value's two's-complement bits. Digits past 64 stay '0'.
    std::string text(static_cast<std::size_t>(digits > 0 ? digits : 0), '0');
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < digits; ++i)
        if (i < 64 && ((bits >> i) & 1U))
            text[static_cast<std::size_t>(digits - 1 - i)] = '1';
    return text;
}

std::int32_t binaryValue(std::string_view text)
{
    if (text.empty() || text.size() > 32)
        throw std::runtime_error("Die Zahl muss zwischen 1 und 32 Stellen haben.");
    std::uint32_t value = 0;
    for (char c : text) {
        if (c != '0' && c != '1')
            throw std::runtime_error("Es dürfen nur die Ziffern 0 und 1 vorkommen.");
        // Each digit shifts in from the right; 32 ones give 0xFFFFFFFF, which the cast returns as
        // -1.
        value = (value << 1) | static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(value);
}

int readNibble(const ByteStore& image, Nibble half, Pos pos)
{
    requireInside(image, pos, 1);
    const std::uint8_t b = image.readByte(pos);
    // For byte 0xA7, High gives 10 and Low gives 7.
    return half == Nibble::High ? b >> 4 : b & 0x0F;
}

void writeNibble(ByteStore& image, Messages& messages, Nibble half, Pos pos, int value)
{
    // Checked before the range, so a bad value shows only the message, even at a position outside
    // the image.
    if (value < 0 || value > 15) {
        messages.show("Error! setNibble can only work from 0-15.");
        return;
    }
    requireInside(image, pos, 1);
    image.writeByte(pos, replaceNibble(image.readByte(pos), half, value));
}

std::uint8_t replaceNibble(std::uint8_t b, Nibble half, int value)
{
    // Only the low four bits of value count: storing 0x12 as the high half of 0xA7 gives 0x27.
    const auto v = static_cast<std::uint8_t>(value & 0x0F);
    return half == Nibble::High ? static_cast<std::uint8_t>((v << 4) | (b & 0x0F)) : static_cast<std::uint8_t>((b & 0xF0) | v);
}

void refreshChangedMarks(ByteStore& image, std::span<const std::uint8_t> reference)
{
    image.markAgainst(reference);
}

namespace {

// The checksum byte for an image of at least two bytes whose bytes sum to `sum`
// (modulo 256): the last byte, the checksum byte itself, takes no part.
std::uint8_t checksumFor(std::uint8_t sum, std::uint8_t last)
{
    // The arithmetic runs in int, so sum 0x10 with last 0x05 leaves 11 for the other bytes, and
    // 256 - 11 = 0xF5 brings them to 0x100. Sum 3 with last 5 gives 258 & 0xFF = 2. When the
    // others already sum to a multiple of 256, the mask turns 256 into 0.
    return static_cast<std::uint8_t>((256 - (sum - last)) & 0xFF);
}

}  // namespace

std::uint8_t computeChecksum(std::span<const std::uint8_t> bytes)
{
    // Fewer than two bytes leave nothing to check, so the checksum is 0.
    return bytes.size() < 2 ? 0 : checksumFor(sumOfBytes(bytes), bytes.back());
}

// From the sum the store keeps up to date: no byte is read but the last.
std::uint8_t computeChecksum(const ByteStore& image)
{
    return image.byteCount() < 2 ? 0 : checksumFor(image.byteSum(), image.readByte(image.byteCount() - 1));
}

std::uint8_t computeChecksum(const ByteStore& image, Pos from, Pos to)
{
    // byteSum(from, to) covers the whole stretch, and checksumFor takes its byte at to - 1 back
    // out.
    return checksumFor(image.byteSum(from, to), image.readByte(to - 1));
}

std::string toHex(std::uint32_t value, int digits)
{
    std::string text;
    // The do-while writes at least one digit, so 0 gives "0". Padding only lengthens:
    // toHex(0x1234, 2) gives "1234".
    do {
        text.insert(text.begin(), hexDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(text.size()) < digits)
        text.insert(text.begin(), '0');
    return text;
}

std::uint32_t hexValue(std::string_view text)
{
    // At most eight digits, so the value fits in 32 bits: "FFFFFFFF" gives 4294967295.
    if (text.empty() || text.size() > 8 || !isHex(text))
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid hexadecimal number.");
    std::uint32_t value = 0;
    for (char c : text)
        value = value * 16 + static_cast<std::uint32_t>(hexDigitValue(c));
    return value;
}

std::optional<std::int64_t> parseOffset(std::string_view text)
{
    int base = 10;
    // The prefix needs a digit after it: "0x" alone is read as decimal and fails at 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        // Past every position the value stays where it is: the digits are still checked.
        const std::int64_t pastEveryPosition = std::int64_t{std::numeric_limits<Pos>::max()} + 1;
        // The clamp keeps value at most pastEveryPosition, so value * base cannot overflow int64
        // however many digits follow.
        value = std::min(value * base + digit, pastEveryPosition);
    }
    return value;
}

std::optional<std::int64_t> parseGoToTarget(std::string_view text, Pos caret)
{
    // A sign makes the offset relative: with caret 100, "-0x10" gives 84 and "+5" gives 105.
    const int sign = text.starts_with('+') ? 1 : text.starts_with('-') ? -1 : 0;
    if (sign != 0)
        text.remove_prefix(1);
    const std::optional<std::int64_t> offset = parseOffset(text);
    if (!offset || sign == 0)
        return offset;
    return std::int64_t{caret} + sign * *offset;
}

}  // namespace sorvane
