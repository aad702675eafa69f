#include "fields/ids.h"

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

std::optional<std::string_view> subIdTextProblem(std::string_view text)
{
    if (!isHex(text))
        return notHexText;
    if (text.size() > static_cast<std::size_t>(subIdDigits))
        return subIdTooLongText;
    return std::nullopt;
}

bool writeSubId(ByteStore& image, Messages& messages, Pos pos, std::string_view text)
{
    if (const std::optional<std::string_view> problem = subIdTextProblem(text)) {
        messages.show(std::string(*problem));
        return false;
    }
    if (text.empty())
        return true;
    if (!image.holds(pos, subIdLen))
        throw std::out_of_range("The ID at " + std::to_string(pos) + " lies outside the image.");
    writeHex(image, reverseHexPairs(toHex(hexValue(text), subIdDigits)), pos);
    return true;
}

}  // namespace sorvane
