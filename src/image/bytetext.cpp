#include "image/bytetext.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "image/imageops.h"
#include "image/imagetext.h"

namespace sorvane {

namespace {

constexpr std::string_view hexRule = " Paste hex digits, two per byte; spaces may stand between them (55 AA 00).";

// A character as a message names it: itself in quotes when it can be seen, its
// code, and where it stands when `where` says.
std::string nameCharacter(char32_t c, std::string_view utf8, const std::string& where = {})
{
    const std::string code = "U+" + toHex(static_cast<std::uint32_t>(c), 4);
    const bool visible = c > 32 && c != 127 && !(c >= 0x80 && c < 0xA0);
    if (!visible)
        return where.empty() ? code : code + " (" + where + ")";
    return "\"" + std::string(utf8) + "\" (" + code + (where.empty() ? "" : ", " + where) + ")";
}

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

PastedBytes refuse(std::string text) { return {{}, std::move(text)}; }

}  // namespace

bool hasGlyph(std::uint8_t b) { return b >= 32 && !(b >= 127 && b < 160); }

std::string formatBytes(std::span<const std::uint8_t> bytes, CopyForm form)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        switch (form) {
        case CopyForm::SpacedHex:
            text += (i > 0 ? " " : "") + toHex(b, 2);
            break;
        case CopyForm::CArray:
            text += (i > 0 ? ", 0x" : "0x") + toHex(b, 2);
            break;
        case CopyForm::PlainText:
            text += latin1ToUtf8(std::string(1, hasGlyph(b) ? static_cast<char>(b) : '.'));
            break;
        }
    }
    return text;
}

PastedBytes parsePastedHex(std::string_view text)
{
    PastedBytes result;
    std::size_t digits = 0;
    std::size_t at = 0;
    for (std::size_t index = 1; at < text.size(); ++index) {
        const std::size_t start = at;
        const std::optional<char32_t> c = nextCodePoint(text, at);
        if (!c)
            return refuse("Cannot paste into the hex column: the text is not valid UTF-8.");
        if (isBlank(*c))
            continue;
        const int digit = *c < 0x80 ? hexDigitValue(static_cast<char>(*c)) : -1;
        if (digit < 0) {
            return refuse("Cannot paste into the hex column: " + nameCharacter(*c, text.substr(start, at - start), "character " + std::to_string(index)) +
                          " is not a hex digit." + std::string(hexRule));
        }
        if (digits % 2 == 0)
            result.bytes.push_back(static_cast<std::uint8_t>(digit << 4));
        else
            result.bytes.back() = static_cast<std::uint8_t>(result.bytes.back() | digit);
        ++digits;
    }
    if (digits == 0)
        return refuse("Cannot paste into the hex column: the text holds no hex digits." + std::string(hexRule));
    if (digits % 2 != 0) {
        return refuse("Cannot paste into the hex column: " + std::to_string(digits) +
                      " hex digits, an odd count, but each byte takes two." + std::string(hexRule));
    }
    return result;
}

PastedBytes parsePastedText(std::string_view text)
{
    if (text.empty())
        return refuse("Cannot paste into the character column: the text is empty.");
    const ImageTextResult converted = utf8ToLatin1(text);
    if (converted.malformed)
        return refuse("Cannot paste into the character column: the text is not valid UTF-8.");
    if (!converted.refused.empty()) {
        std::size_t at = 0;
        const char32_t c = nextCodePoint(converted.refused, at).value_or(0);
        return refuse("Cannot paste into the character column: " + nameCharacter(c, converted.refused) +
                      " has no one-byte code. The character column takes characters with codes 0 to 255 (Latin-1).");
    }
    return {{converted.bytes.begin(), converted.bytes.end()}, {}};
}

PastePlace placePaste(Pos byteCount, Pos caret, const ByteRange* selection, bool insertMode, std::size_t count)
{
    PastePlace place;
    place.pos = selection ? selection->pos : caret;
    std::int64_t length = byteCount;
    if (insertMode) {
        place.removed = selection ? selection->count : 0;
        length += static_cast<std::int64_t>(count) - place.removed;
    } else {
        const std::int64_t end = std::int64_t{place.pos} + static_cast<std::int64_t>(count);
        length = std::max<std::int64_t>(byteCount, end);
        place.pastEnd = static_cast<Pos>(std::clamp<std::int64_t>(end - byteCount, 0, std::numeric_limits<Pos>::max()));
    }
    place.tooLong = count > static_cast<std::size_t>(std::numeric_limits<Pos>::max()) ||
                    length > std::numeric_limits<Pos>::max();
    return place;
}

void pasteBytes(ByteStore& image, const PastePlace& place, std::span<const std::uint8_t> bytes)
{
    if (place.tooLong)
        throw std::length_error("The pasted bytes would make the image longer than 2 GiB.");
    if (image.insertMode()) {
        if (place.removed > 0)
            image.removeBytes(place.pos, place.removed);
        image.insertBytes(place.pos, bytes);
        return;
    }
    if (place.pastEnd > 0)
        image.setByteCount(image.byteCount() + place.pastEnd);
    image.writeBytes(place.pos, bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        image.setByteChanged(place.pos + static_cast<Pos>(i), true);
}

}  // namespace sorvane
