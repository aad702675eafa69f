/*
 * Decodes UTF-8 one code point at a time and converts between one-byte-per-character Latin-1 text
 * and UTF-8. latin1ToUtf8 expands each byte of 0x80 or above into two UTF-8 bytes. utf8ToLatin1
 * walks the text with nextCodePoint and stops at the first malformed sequence or the first code
 * point above 0xFF, clearing any bytes it had already produced.
 */
#include "image/imagetext.h"

namespace sorvane {

std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at)
{
    // The lead byte's high bits tell how many continuation bytes follow, and its low bits start
    // the code point.
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    for (; more > 0; --more) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits, so C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return c;
}

std::string latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A byte of 0x80 or above becomes two bytes, so 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

ImageTextResult utf8ToLatin1(std::string_view text)
{
    ImageTextResult result;
    result.bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const std::optional<char32_t> c = nextCodePoint(text, at);
        if (!c) {
            result.malformed = true;
            result.bytes.clear();
            return result;
        }
        if (*c > 0xFF) {
            // The refused character's whole UTF-8 sequence, from its lead byte to where decoding
            // stopped.
            result.refused = std::string(text.substr(start, at - start));
            result.bytes.clear();
            return result;
        }
        result.bytes += static_cast<char>(*c);
    }
    return result;
}

}  // namespace sorvane
