#pragma once
// The sub vendor ID and the sub system ID: 16-bit numbers, stored little-endian,
// shown and typed as hex digits, most significant first.

#include <optional>
#include <string>
#include <string_view>

#include "image/bytestore.h"
#include "image/messages.h"

namespace sorvane {

inline constexpr int subIdDigits = 4;
inline constexpr std::string_view notHexText = "Error! Not HEX format.";
inline constexpr std::string_view subIdTooLongText = "Error! A sub ID has at most 4 hex digits.";

// The ID at `pos` as four upper-case hex digits ("18CA" for the bytes CA 18);
// none when its two bytes do not lie wholly inside the image.
std::optional<std::string> readSubId(const ByteStore& image, Pos pos);

// A typed ID is hex digits, optionally after "0x" or "0X" (the form info prints and
// most users type): "0x18CA" is 18CA. The prefix counts no digit.
inline constexpr int subIdPrefixLength = 2;
inline constexpr int subIdTextMaxLength = subIdPrefixLength + subIdDigits;

// The digits of a typed ID: the text without its prefix.
std::string_view subIdDigitsOf(std::string_view text);
// Whether the text has at most four characters after its prefix: an ID field
// takes no longer text.
bool fitsSubIdField(std::string_view text);

// What is wrong with a typed ID: notHexText or subIdTooLongText; none for a text
// of up to four hex digits after an optional prefix (the empty text and the bare
// prefix too).
std::optional<std::string_view> subIdTextProblem(std::string_view text);
// The number a typed ID stands for; none for a text that writes nothing (empty, a
// bare prefix) and for a text that is reported.
std::optional<unsigned> subIdValue(std::string_view text);

// Writes the ID typed as `text` (hex digits in either case, most significant
// first, optionally after the prefix) at `pos`: always both bytes, the number
// zero-padded to four digits, so "ab" writes AB 00 and "abc" BC 0A. An empty text
// or a bare prefix writes nothing. A text with a character that is not a hex digit,
// or with more than four digits, is reported through `messages` and writes nothing.
// Returns false only when the text was reported. Throws std::out_of_range, writing
// nothing, when the two bytes do not lie wholly inside the image.
bool writeSubId(ByteStore& image, Messages& messages, Pos pos, std::string_view text);

}  // namespace sorvane
