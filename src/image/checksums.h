#pragma once
// Where a save stores checksums. A card checks each x86 image of its ROM over the
// image's own length: the bytes of the image sum to a multiple of 256. Where one
// image fills the file that is the whole file's sum in its last byte. Where a
// well-formed PCI ROM ends before the file does (a chain of an x86 and an EFI
// image, a dump padded past its image) each image keeps its own checksum in its
// own last byte, and the bytes after the last image are left as they are.

#include <cstdint>
#include <vector>

#include "image/bytestore.h"

namespace sorvane {

// One checksum byte: where it goes and what it holds.
struct ChecksumByte {
    Pos pos = 0;
    std::uint8_t value = 0;
    friend bool operator==(const ChecksumByte&, const ChecksumByte&) = default;
};

// The checksum bytes a save stores, in position order. The whole-file rule
// gives the last byte. Per image: every x86 image that lies wholly in the file,
// and any other such image whose bytes summed to a multiple of 256 in the file
// as loaded (an EFI image needs no checksum, but one that had it keeps it).
// None for an empty image.
std::vector<ChecksumByte> checksumsToStore(const ByteStore& image);

// Stores the checksums as plain writes into the open history step and returns
// what the bytes held before, for restoreChecksums.
std::vector<ChecksumByte> storeChecksums(ByteStore& image);
void restoreChecksums(ByteStore& image, const std::vector<ChecksumByte>& previous);

}  // namespace sorvane
