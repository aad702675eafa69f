#pragma once
// PCI option ROMs of several images for tests, built byte by byte: an XG40's x86
// image (BiosBuilder's fields) and EFI images, joined into one file.

#include <algorithm>
#include <initializer_list>

#include "support/biosbuilder.h"

namespace sorvane::test {

inline constexpr std::uint8_t lastImage = 0x80;
inline constexpr std::uint8_t moreImages = 0x00;

// An XG40's x86 image of `size` bytes (BiosBuilder's fields), its PCI data
// structure at 0x100 saying `size` and the indicator given, its checksum right.
inline Bytes x86Image(std::size_t size, std::uint8_t indicator)
{
    BiosBuilder image(size);
    image.romHeader(0x100).at(0x115, {indicator});
    return image.fixChecksum().bytes();
}

// An EFI image of `size` bytes: 55 AA, initialization size, 0x0EF1, boot service
// driver, x64, compressed, the EFI image at 0x38, "PCIR" at 0x1C for an XGI XG40
// with code type 03.
inline Bytes efiImage(std::size_t size, std::uint8_t indicator)
{
    const auto units = static_cast<std::uint8_t>(size / 512);
    Bytes bytes(size, 0xFF);
    const Bytes header{
        0x55, 0xAA, units, 0x00,                     // signature, initialization size
        0xF1, 0x0E, 0x00, 0x00,                      // EFI signature
        0x0B, 0x00, 0x64, 0x86, 0x01, 0x00,          // boot service driver, x64, compressed
        0, 0, 0, 0, 0, 0, 0, 0,                      // reserved
        0x38, 0x00, 0x1C, 0x00, 0x00, 0x00,          // EFI image offset, PCI data structure, padding
        'P', 'C', 'I', 'R', 0xCA, 0x18, 0x40, 0x00,  // "PCIR", vendor, device
        0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x03,
        units, 0x00, 0x00, 0x00, 0x03, indicator, 0x00, 0x00};
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

inline Bytes joined(std::initializer_list<Bytes> images)
{
    Bytes bytes;
    for (const Bytes& image : images)
        bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

}  // namespace sorvane::test
