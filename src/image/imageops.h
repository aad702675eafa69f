#pragma once
// The operations every editor reads and writes its field with. Text here is one
// character per byte (character code = byte value), hex text is upper-case digits,
// two per byte, in image order.
//
// Positions outside the image are never touched: an operation whose range does not
// lie wholly inside the image throws std::out_of_range and writes nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/bytestore.h"
#include "image/messages.h"

namespace sorvane {

std::string readHex(const ByteStore& image, Pos pos, Pos count);
std::string readChars(const ByteStore& image, Pos pos, Pos count);
std::string reverseHexPairs(std::string_view text);

// Odd length writes nothing; a pair that is not two hex digits throws, the pairs
// before it already written.
void writeHex(ByteStore& image, std::string_view text, Pos pos);
void writeChars(ByteStore& image, std::string_view text, Pos pos);

bool isHex(std::string_view text);
// 0..15 for a hex digit in either case, -1 for anything else.
int hexDigitValue(char c);
std::string toBinary(std::int64_t value, int digits);
std::int32_t binaryValue(std::string_view text);  // throws std::runtime_error (German texts)

// Which half of a byte a nibble operation works on.
enum class Nibble { High, Low };

int readNibble(const ByteStore& image, Nibble half, Pos pos);
// The byte with its high or low four bits replaced by value (0..15).
std::uint8_t replaceNibble(std::uint8_t b, Nibble half, int value);
// A value outside 0..15 is reported through messages and writes nothing.
void writeNibble(ByteStore& image, Messages& messages, Nibble half, Pos pos, int value);

// Brings every changed mark into line with the reference image.
void refreshChangedMarks(ByteStore& image, std::span<const std::uint8_t> reference);

// The value that, stored in the last byte, makes all bytes sum to a multiple of 256.
std::uint8_t computeChecksum(std::span<const std::uint8_t> bytes);
std::uint8_t computeChecksum(const ByteStore& image);
// The same for the stretch [from, to) of the image, whose last byte takes it
// (the checksum of one image of a chain). Caller keeps 0 <= from < to <= byteCount().
std::uint8_t computeChecksum(const ByteStore& image, Pos from, Pos to);

// Hex text of a whole number with at least `digits` digits, upper case.
std::string toHex(std::uint32_t value, int digits);
// Value of hex text (upper or lower case); throws on anything else.
std::uint32_t hexValue(std::string_view text);

// An offset as typed: hex after "0x" (or "0X"), otherwise decimal. Nothing for an
// empty text or any other character; a number past what a position can hold is
// 2^31, past every position, however long it is.
std::optional<std::int64_t> parseOffset(std::string_view text);
// Where "Go to offset" leads: an offset as parseOffset reads it, or one after a
// "+" or "-" counted forwards or backwards from the caret. Nothing for any other
// text; the target may lie before the start or past the end of the image.
std::optional<std::int64_t> parseGoToTarget(std::string_view text, Pos caret);

}  // namespace sorvane
