#pragma once
// A look over a whole image for what would stop a PC from running it, or would
// run the card at clocks other than the ones the image names.

#include <string>
#include <vector>

#include "image/bytestore.h"

namespace sorvane {

enum class Severity { Ok, Warning, Error };

struct Check {
    Severity severity;
    std::string name;
    std::string explanation;
};

// A PLL setting further than this from its clock counts as an error.
inline constexpr double pllTolerance = 0.02;

// In a fixed order: the ROM signature, the size byte, the checksum, the PCI data
// structure (with its vendor and device, class code, image length, code type and
// last-image flag when it is there), the device identification and both clocks.
std::vector<Check> validateImage(const ByteStore& image);

}  // namespace sorvane
