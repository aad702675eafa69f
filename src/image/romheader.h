#pragma once
// The expansion ROM header at the start of the image and the PCI data structure
// it points to: what a PC's firmware looks at before it runs the video BIOS.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/bytestore.h"

namespace sorvane {

inline constexpr Pos romSignaturePos = 0;      // 55 AA
inline constexpr Pos pciDataPointerPos = 0x18; // 16-bit, little-endian
inline constexpr Pos pciDataLen = 24;          // "PCIR" up to the last-image flag and two reserved bytes

inline constexpr std::uint8_t displayControllerClass = 0x03;
inline constexpr std::uint8_t x86CodeType = 0x00;

// A 16-bit little-endian value; none when its two bytes lie outside the image.
std::optional<std::uint16_t> readWord(const ByteStore& image, Pos pos);

bool hasRomSignature(const ByteStore& image);
// 55 AA at pos: where an image of the ROM begins.
bool hasRomSignature(const ByteStore& image, Pos pos);

struct PciData {
    Pos pos = 0;               // where "PCIR" stands
    std::uint16_t vendorId = 0;
    std::uint16_t deviceId = 0;
    std::uint8_t baseClass = 0;  // 03: display controller
    std::uint8_t subClass = 0;
    std::uint8_t interface = 0;
    std::int64_t imageLength = 0;  // in bytes: the stored count of 512-byte units x 512
    std::uint8_t codeType = 0;     // 00: x86 code for a PC
    bool lastImage = false;        // bit 7 of the indicator: no further image follows
};

// The structure at the pointer at 0x18, when it lies wholly inside the image and
// begins with "PCIR".
std::optional<PciData> readPciData(const ByteStore& image);
// The same for the image of a ROM's chain that begins at imagePos: its pointer
// (at imagePos + 0x18) counts from there; pos is where "PCIR" stands in the file.
std::optional<PciData> readPciData(const ByteStore& image, Pos imagePos);

inline constexpr std::uint8_t efiCodeType = 0x03;

// One image of a PCI option ROM: where its 55 AA stands and its PCI data structure.
struct RomImage {
    Pos pos = 0;
    std::optional<PciData> pci;
};

// The images a PC's firmware walks: the first at 0, each further one where the
// image length of the one before ends, as long as the one before has a PCI data
// structure whose last-image flag is clear and 55 AA stands there. Always holds
// the first image. The walk ends after romChainMaxImages images or where the
// next image would begin past a card's ROM window (romWindowSize): no card holds
// more, and a crafted file of many small images must not cost its length in time.
inline constexpr std::size_t romChainMaxImages = 64;
inline constexpr std::int64_t romWindowSize = 16 * 1024 * 1024;
std::vector<RomImage> romChain(const ByteStore& image);

// Where the walk of romChain stopped although a further image follows (the last
// image's flag is clear and 55 AA stands where it ends): the limits above. None
// when the chain was walked to its end.
std::optional<Pos> unwalkedImage(const ByteStore& image, const std::vector<RomImage>& chain);

// Where an image of the chain ends: after its PCI image length, else after what
// its size byte says, else at the end of the file. May lie past the file's end.
std::int64_t romImageEnd(const ByteStore& image, const RomImage& rom);

// A well-formed PCI ROM ends before the file does: the first image has a PCI data
// structure whose image length (not 0) is what its size byte says, and the file
// is longer than that image (a chain of images, or a dump padded past its image).
// Then each image has a checksum of its own in its own last byte, the rule a card
// checks; otherwise the one image is the whole file.
bool imagesEndBeforeFile(const ByteStore& image, const std::vector<RomImage>& chain);

// The header that follows 55 AA in an EFI image (code type 03).
inline constexpr std::uint32_t efiSignature = 0x0EF1;
inline constexpr Pos efiSignatureOffset = 4;   // 32-bit
inline constexpr Pos efiHeaderLen = 0x18;      // up to the pointer to the PCI data structure
struct EfiHeader {
    std::uint16_t initializationSize = 0;  // in 512-byte units, 16-bit where a legacy image has its size byte
    std::uint32_t signature = 0;           // 0x0EF1
    std::uint16_t subsystem = 0;           // 10 application, 11 boot service driver, 12 runtime driver
    std::uint16_t machineType = 0;         // 0x8664 x64, 0x014C IA-32, 0xAA64 AArch64, ...
    std::uint16_t compressionType = 0;     // 0 none, 1 compressed
    std::uint16_t imageOffset = 0;         // where the EFI image starts, from the header on
};

// The header of the image at imagePos, when it lies wholly inside the file.
std::optional<EfiHeader> readEfiHeader(const ByteStore& image, Pos imagePos);

}  // namespace sorvane
