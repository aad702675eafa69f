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
    ByteRange bytes{};  // the bytes the check looked at (count 0: none in particular)
};

// A PLL setting further than this from its clock counts as an error.
inline constexpr double pllTolerance = 0.02;

// In a fixed order: the ROM signature, the size byte, the checksum, the PCI data
// structure (with its vendor and device, class code, image length, code type and
// last-image flag when it is there), the device identification and both clocks.
//
// A ROM whose first image is followed by further ones (romChain: an x86 image and
// an EFI image, say), or whose one well-formed image ends before the file does (a
// dump padded past its image), is checked image by image: the size byte and the
// checksum of each image against its own PCI image length, and for each further
// image its signature, size byte, checksum (x86 images only), PCI data structure,
// image length, code type and last-image flag, named "image 2: signature" and so
// on; an EFI image of a chain also gets its "EFI header" checked. A "file length"
// row then names what follows the last image ("16384 bytes after the image, all
// FF", a warning), or an "image chain" row says where the walk stopped when the
// chain goes on past romChain's limits.
//
// A PCI data pointer of 0 is an ISA-style ROM: a warning, not an error.
//
// An image whose device bytes name no known device gets one row "not an XGI image:
// field checks skipped" in place of the clock checks.
std::vector<Check> validateImage(const ByteStore& image);

}  // namespace sorvane
