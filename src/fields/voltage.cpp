/*
 * Reads, names and writes the memory voltage by comparing the bytes at memVoltPos, taken as hex
 * text, with the hex texts of voltagePatterns.
 */
#include "fields/voltage.h"

#include <stdexcept>

#include "image/imageops.h"
#include "image/layout.h"

namespace sorvane {

std::optional<int> readVoltage(const ByteStore& image)
{
    if (!image.holds(memVoltPos, memVoltLen))
        return std::nullopt;
    const std::string bytes = readHex(image, memVoltPos, memVoltLen);
    std::optional<int> found;
    // There is no early exit, so a later matching pattern would replace an earlier one.
    for (std::size_t i = 0; i < voltagePatterns.size(); ++i)
        if (bytes == voltagePatterns[i].hex)
            found = static_cast<int>(i);
    return found;
}

std::optional<int> voltageIndex(std::string_view name)
{
    for (std::size_t i = 0; i < voltagePatterns.size(); ++i)
        if (voltagePatterns[i].name == name)
            return static_cast<int>(i);
    return std::nullopt;
}

void writeVoltage(ByteStore& image, int index)
{
    // The index is checked before anything is written, so an out-of-range index throws and leaves
    // the image untouched.
    if (index < 0 || index >= static_cast<int>(voltagePatterns.size()))
        throw std::out_of_range("No voltage pattern has index " + std::to_string(index) + ".");
    writeHex(image, voltagePatterns[static_cast<std::size_t>(index)].hex, memVoltPos);
}

}  // namespace sorvane
