#pragma once
// The OEM sign-on text the video BIOS prints while the computer starts: up to 59
// bytes, one character per byte, lines separated by CR LF, ended by a zero byte or
// by the end of the field.
//
// The editor shows it in a memo whose lines are separated by '\n'. A byte shows as
// the character of the same code (Latin-1) and is written back as that byte, so
// every text round-trips unchanged. Only a lone CR or LF, which the memo would
// take for a line break, shows as a control picture (U+240D, U+240A) instead.

#include <optional>
#include <string>
#include <string_view>

#include "image/bytestore.h"
#include "image/layout.h"

namespace sorvane {

// Writing clears the field and the byte after it, so that a text of full length
// is still followed by a zero byte.
inline constexpr Pos signOnClearLen = signonLen + 1;
inline constexpr std::string_view signOnLineBreak = "\r\n";

// Whether the field and the byte after it lie wholly inside the image.
bool signOnFieldInside(const ByteStore& image);
// The field's bytes before its first zero byte (all 59 when it has none); none
// when the field and the byte after it do not lie wholly inside the image.
std::optional<std::string> readSignOnText(const ByteStore& image);
// Stores zero at the field and the byte after it, then `text` from the field's
// start. Throws, writing nothing, for a text longer than the field, a text holding
// a zero byte (it would end the text there) or a field outside the image.
void writeSignOnText(ByteStore& image, std::string_view text);

// ---- the memo --------------------------------------------------------------------

// The character a byte of a line shows as, and the byte a memo character stands
// for: none for a character without a one-byte code and for the zero character.
char16_t memoCharFromByte(std::uint8_t b);
std::optional<std::uint8_t> byteFromMemoChar(char16_t c);

// The stored text as memo text: CR LF pairs become '\n'.
std::u16string memoTextFromSignOn(std::string_view stored);
// The first character of memo text that has no one-byte code, as a Unicode code
// point (a surrogate pair read as the one character it stands for); none when
// every character has one ('\n' has: it is written CR LF).
std::optional<char32_t> firstCharWithoutByte(std::u16string_view memo);
// The memo text as bytes, '\n' written as CR LF; none when a character has no
// one-byte code.
std::optional<std::string> signOnFromMemoText(std::u16string_view memo);
// The length the memo text takes in the field: a line break counts two.
int memoTextLength(std::u16string_view memo);

// Text arriving from outside (a paste, a drop): every kind of line break (CR LF,
// CR, LF, U+2028, U+2029) becomes '\n'.
std::u16string normalizeLineBreaks(std::u16string_view text);
// The longest start of `text` that takes at most `room` characters of the field;
// a line break that does not fit whole ends it.
std::u16string cutMemoText(std::u16string_view text, int room);

}  // namespace sorvane
