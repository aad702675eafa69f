/*
 * Reads and writes the sign-on field and converts between its stored bytes and the UTF-16 text of
 * the editor's memo. Stored text goes through memoTextFromSignOn to reach the memo. Memo text goes
 * back through signOnFromMemoText, with firstCharWithoutByte naming the character that blocks it.
 * memoTextLength and cutMemoText count a memo line break as the two bytes CR LF it is stored as,
 * so that the text fits the field. normalizeLineBreaks turns pasted text into the memo's one kind
 * of line break before it is measured or cut.
 */
#include "fields/signon.h"

#include <algorithm>
#include <stdexcept>

#include "image/imageops.h"

namespace sorvane {

namespace {

// The one line break the memo uses; each is stored as CR LF.
constexpr char16_t memoLineBreak = u'\n';
constexpr char16_t carriageReturnPicture = u'\u240D';
constexpr char16_t lineFeedPicture = u'\u240A';
// This and the paragraph separator are taken for line breaks only in pasted text
// (normalizeLineBreaks).
constexpr char16_t lineSeparator = u'\u2028';
constexpr char16_t paragraphSeparator = u'\u2029';

// The field bytes a memo character takes: two for a line break, which is stored as CR LF, and one
// for any other character.
int charLength(char16_t c) { return c == memoLineBreak ? static_cast<int>(signOnLineBreak.size()) : 1; }

}  // namespace

bool signOnFieldInside(const ByteStore& image) { return image.holds(signonPos, signOnClearLen); }

std::optional<std::string> readSignOnText(const ByteStore& image)
{
    if (!signOnFieldInside(image))
        return std::nullopt;
    std::string text = readChars(image, signonPos, signonLen);
    // With no zero byte, find returns npos, and the min keeps all the bytes read.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

void writeSignOnText(ByteStore& image, std::string_view text)
{
    if (text.size() > static_cast<std::size_t>(signonLen))
        throw std::length_error("The sign-on text holds at most " + std::to_string(signonLen) + " characters.");
    if (text.find('\0') != std::string_view::npos)
        throw std::invalid_argument("The sign-on text cannot hold a zero byte.");
    if (!signOnFieldInside(image))
        throw std::out_of_range("The sign-on text at " + std::to_string(signonPos) + " lies outside the image.");
    // Every throwing test runs before this first write. Clearing the whole field and the byte
    // after it means a shorter new text leaves no tail of the old one.
    for (Pos p = signonPos; p < signonPos + signOnClearLen; ++p)
        image.writeByte(p, 0);
    writeChars(image, text, signonPos);
}

char16_t memoCharFromByte(std::uint8_t b)
{
    switch (b) {
    // A lone CR or LF gets a control picture, because in the memo it would read as a line break. A
    // CR LF pair never reaches this switch through memoTextFromSignOn.
    case '\r': return carriageReturnPicture;
    case '\n': return lineFeedPicture;
    // Any other byte shows as the character of the same code, for example 0xE9 as U+00E9.
    default: return static_cast<char16_t>(b);
    }
}

std::optional<std::uint8_t> byteFromMemoChar(char16_t c)
{
    switch (c) {
    case carriageReturnPicture: return std::uint8_t{'\r'};
    case lineFeedPicture: return std::uint8_t{'\n'};
    // The zero character has no byte, because a stored zero would end the text there.
    case u'\0': return std::nullopt;
    default: break;
    }
    // Only codes up to 0xFF have a one-byte form.
    if (c > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(c);
}

std::optional<char32_t> firstCharWithoutByte(std::u16string_view memo)
{
    for (std::size_t i = 0; i < memo.size(); ++i) {
        const char16_t c = memo[i];
        // A '\n' passes, because signOnFromMemoText writes it as CR LF.
        if (c == u'\n' || byteFromMemoChar(c))
            continue;
        // A high surrogate counts as a pair only when a low surrogate follows. A lone surrogate of
        // either kind is returned as it stands.
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < memo.size() && memo[i + 1] >= 0xDC00 &&
                          memo[i + 1] < 0xE000;
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (pair)
            return 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{memo[i + 1]} - 0xDC00);
        return char32_t{c};
    }
    return std::nullopt;
}

std::u16string memoTextFromSignOn(std::string_view stored)
{
    std::u16string memo;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Only a whole CR LF pair becomes a line break. A CR at the very end, or one followed by
        // anything else, falls to memoCharFromByte and shows as a picture.
        if (stored.substr(i, signOnLineBreak.size()) == signOnLineBreak) {
            memo += memoLineBreak;
            // This skips the LF of the pair; the loop's ++i skips the rest.
            i += signOnLineBreak.size() - 1;
        } else {
            memo += memoCharFromByte(static_cast<std::uint8_t>(stored[i]));
        }
    }
    return memo;
}

std::optional<std::string> signOnFromMemoText(std::u16string_view memo)
{
    std::string stored;
    for (char16_t c : memo) {
        if (c == memoLineBreak) {
            stored += signOnLineBreak;
            continue;
        }
        const std::optional<std::uint8_t> b = byteFromMemoChar(c);
        // The first character without a byte fails the whole text; nothing partial is returned.
        if (!b)
            return std::nullopt;
        stored += static_cast<char>(*b);
    }
    return stored;
}

int memoTextLength(std::u16string_view memo)
{
    int length = 0;
    for (char16_t c : memo)
        length += charLength(c);
    return length;
}

std::u16string normalizeLineBreaks(std::u16string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The CR of a CR LF pair is dropped, so the pair yields one '\n' rather than two.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;  // the LF that follows stands for the pair
        const bool lineBreak = c == u'\r' || c == u'\n' || c == lineSeparator || c == paragraphSeparator;
        out += lineBreak ? memoLineBreak : c;
    }
    return out;
}

std::u16string cutMemoText(std::u16string_view text, int room)
{
    std::size_t end = 0;
    // The loop stops at the first character that does not fit. For example, "ab\ncd" with room 3
    // keeps "ab": the line break would bring the count from 2 to 4.
    for (int used = 0; end < text.size() && used + charLength(text[end]) <= room; ++end)
        used += charLength(text[end]);
    return std::u16string(text.substr(0, end));
}

}  // namespace sorvane
