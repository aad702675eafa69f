/*
 * Reads, checks and writes the two sub IDs. A typed text has its optional "0x" or "0X" prefix
 * stripped by subIdDigitsOf, is judged by subIdTextProblem and turned into a number by subIdValue.
 * writeSubId stores that number low byte first. readSubId goes the other way for display, as
 * reverseHexPairs applied to readHex's text.
 */
#include "fields/ids.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "image/imageops.h"
#include "image/layout.h"

namespace sorvane {

std::optional<std::string> readSubId(const ByteStore& image, Pos pos)
{
    if (!image.holds(pos, subIdLen))
        return std::nullopt;
    return reverseHexPairs(readHex(image, pos, subIdLen));
}

std::string_view subIdDigitsOf(std::string_view text)
{
    // Only a lower-case x or an upper-case X after the zero counts as the prefix. A bare "0x"
    // leaves the empty digits.
    return text.starts_with("0x") || text.starts_with("0X") ? text.substr(subIdPrefixLength) : text;
}

bool fitsSubIdField(std::string_view text)
{
    return subIdDigitsOf(text).size() <= static_cast<std::size_t>(subIdDigits);
}

std::optional<std::string_view> subIdTextProblem(std::string_view text)
{
    // The hex test comes first, so a text that is both too long and not hex, such as "0x12345G",
    // is reported as not hex.
    if (!isHex(subIdDigitsOf(text)))
        return notHexText;
    if (!fitsSubIdField(text))
        return subIdTooLongText;
    return std::nullopt;
}

std::optional<unsigned> subIdValue(std::string_view text)
{
    const std::string_view digits = subIdDigitsOf(text);
    // The empty digits are turned away before hexValue sees them, so "" and "0x" give no value.
    if (digits.empty() || subIdTextProblem(text))
        return std::nullopt;
    return static_cast<unsigned>(hexValue(digits));
}

bool writeSubId(ByteStore& image, Messages& messages, Pos pos, std::string_view text)
{
    if (const std::optional<std::string_view> problem = subIdTextProblem(text)) {
        messages.show(std::string(*problem));
        return false;
    }
    const std::optional<unsigned> value = subIdValue(text);
    // This is reached only for an empty text or a bare prefix, because every other text has passed
    // the problem test above and has a value. It returns true because nothing was reported.
    if (!value)
        return true;
    // The position is tested only after the text, so a bad text is reported even where the field
    // would not fit.
    if (!image.holds(pos, subIdLen))
        throw std::out_of_range("The ID at " + std::to_string(pos) + " lies outside the image.");
    // Both bytes as one: the history holds the whole ID for every write.
    const std::array<std::uint8_t, subIdLen> bytes{static_cast<std::uint8_t>(*value & 0xFF),
                                                   static_cast<std::uint8_t>(*value >> 8)};
    image.writeBytes(pos, bytes);
    return true;
}

}  // namespace sorvane
