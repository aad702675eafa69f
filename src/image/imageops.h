#pragma once
// The operations every editor reads and writes its field with. Text here is one
// character per byte (character code = byte value), hex text is upper-case digits,
// two per byte, in image order.
//
// Positions outside the image are never touched: an operation whose range does not
// lie wholly inside the image throws std::out_of_range and writes nothing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/bytestore.h"
#include "image/messages.h"

namespace sorvane {

std::string grabHexString(const ByteStore& image, Pos pos, Pos count);
std::string grabCharString(const ByteStore& image, Pos pos, Pos count);
std::string reversehex(std::string_view text);

// Odd length writes nothing; a pair that is not two hex digits throws, the pairs
// before it already written.
void setHexString(ByteStore& image, std::string_view text, Pos pos);
void setString(ByteStore& image, std::string_view text, Pos pos);

bool isHEX(std::string_view text);
// 0..15 for a hex digit in either case, -1 for anything else.
int hexDigitValue(char c);
std::string IntToBin(std::int64_t value, int digits);
std::int32_t BinToInt(std::string_view text);  // throws std::runtime_error (German texts)

int getNibble(const ByteStore& image, int half, Pos pos);
// The byte with its high (half 1) or low (half 2) four bits replaced by value (0..15).
std::uint8_t replaceNibble(std::uint8_t b, int half, int value);
// A value outside 0..15 is reported through messages and writes nothing.
void setNibble(ByteStore& image, Messages& messages, int half, Pos pos, int value);

// Brings every changed mark into line with the reference image.
void checklocal(ByteStore& image, std::span<const std::uint8_t> reference);

// The value that, stored in the last byte, makes all bytes sum to a multiple of 256.
std::uint8_t calcChecksum(std::span<const std::uint8_t> bytes);
inline std::uint8_t calcChecksum(const ByteStore& image) { return calcChecksum(image.bytes()); }

// Hex text of a whole number with at least `digits` digits, upper case.
std::string toHex(std::uint32_t value, int digits);
// Value of hex text (upper or lower case); throws on anything else.
std::uint32_t hexValue(std::string_view text);

}  // namespace sorvane
