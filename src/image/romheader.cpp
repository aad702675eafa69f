/*
 * Reads the expansion ROM signature, the PCI data structure and the EFI header out of a ByteStore,
 * and walks the chain of ROM images. romChain starts at 0 and repeatedly asks nextImage where the
 * next image begins, reading each image's PCI data with readPciData. unwalkedImage reuses
 * nextImage on the chain's last entry to find an image the capped walk left out. romImageEnd and
 * imagesEndBeforeFile work out image extents from the PCI image length or the size byte. Each
 * reader checks bounds with holds before it touches bytes.
 */
#include "image/romheader.h"

#include "image/imageops.h"
#include "image/layout.h"

namespace sorvane {

namespace {

// Offsets inside the PCI data structure.
constexpr Pos vendorOffset = 4;
constexpr Pos deviceOffset = 6;
constexpr Pos interfaceOffset = 0x0D;
constexpr Pos subClassOffset = 0x0E;
constexpr Pos baseClassOffset = 0x0F;
constexpr Pos imageLengthOffset = 0x10;
constexpr Pos codeTypeOffset = 0x14;
constexpr Pos indicatorOffset = 0x15;
constexpr std::uint8_t lastImageBit = 0x80;

// Offsets inside the header of an EFI image.
constexpr Pos efiSubsystemOffset = 0x08;
constexpr Pos efiMachineTypeOffset = 0x0A;
constexpr Pos efiCompressionOffset = 0x0C;
constexpr Pos efiImageOffsetOffset = 0x16;

}  // namespace

std::optional<std::uint16_t> readWord(const ByteStore& image, Pos pos)
{
    if (!image.holds(pos, 2))
        return std::nullopt;
    // Low byte first, so bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(image.readByte(pos) | (image.readByte(pos + 1) << 8));
}

bool hasRomSignature(const ByteStore& image) { return hasRomSignature(image, romSignaturePos); }

bool hasRomSignature(const ByteStore& image, Pos pos)
{
    return image.holds(pos, 2) && image.readByte(pos) == 0x55 && image.readByte(pos + 1) == 0xAA;
}

std::optional<PciData> readPciData(const ByteStore& image) { return readPciData(image, 0); }

std::optional<PciData> readPciData(const ByteStore& image, Pos imagePos)
{
    const std::optional<std::uint16_t> pointer = readWord(image, imagePos + pciDataPointerPos);
    if (!pointer)
        return std::nullopt;
    // The sum is done in 64 bits so that imagePos plus a pointer of up to 0xFFFF cannot overflow
    // Pos before the bound check.
    const std::int64_t structurePos = std::int64_t{imagePos} + *pointer;
    if (structurePos > std::int64_t{image.byteCount()})
        return std::nullopt;
    const Pos at = static_cast<Pos>(structurePos);
    // Because holds covers all pciDataLen bytes, the readWord results below are dereferenced
    // without further checks.
    if (!image.holds(at, pciDataLen) || readChars(image, at, 4) != "PCIR")
        return std::nullopt;
    PciData data;
    data.pos = at;
    data.vendorId = *readWord(image, at + vendorOffset);
    data.deviceId = *readWord(image, at + deviceOffset);
    data.interface = image.readByte(at + interfaceOffset);
    data.subClass = image.readByte(at + subClassOffset);
    data.baseClass = image.readByte(at + baseClassOffset);
    // For example, a stored 0x0040 gives 64 * 512 = 32768 bytes.
    data.imageLength = std::int64_t{*readWord(image, at + imageLengthOffset)} * sizeUnit;
    data.codeType = image.readByte(at + codeTypeOffset);
    data.lastImage = (image.readByte(at + indicatorOffset) & lastImageBit) != 0;
    return data;
}

namespace {

// The image that follows rom in its chain, when the firmware would look for one
// and finds 55 AA there.
std::optional<Pos> nextImage(const ByteStore& image, const RomImage& rom)
{
    const std::optional<PciData>& pci = rom.pci;
    // A zero length would point back at the same image, so it ends the chain just as a set
    // last-image flag does.
    if (!pci || pci->lastImage || pci->imageLength == 0)
        return std::nullopt;
    const std::int64_t next = std::int64_t{rom.pos} + pci->imageLength;
    if (next >= std::int64_t{image.byteCount()} || !hasRomSignature(image, static_cast<Pos>(next)))
        return std::nullopt;
    return static_cast<Pos>(next);
}

}  // namespace

std::vector<RomImage> romChain(const ByteStore& image)
{
    // The first image is always present, even without a PCI structure, so chain.back() and
    // chain.front() always have an entry.
    std::vector<RomImage> chain{{0, readPciData(image, 0)}};
    while (chain.size() < romChainMaxImages) {
        const std::optional<Pos> next = nextImage(image, chain.back());
        // A walk cut short here leaves the further image for unwalkedImage to report.
        if (!next || *next >= romWindowSize)
            break;
        chain.push_back({*next, readPciData(image, *next)});
    }
    return chain;
}

std::optional<Pos> unwalkedImage(const ByteStore& image, const std::vector<RomImage>& chain)
{
    return nextImage(image, chain.back());
}

std::int64_t romImageEnd(const ByteStore& image, const RomImage& rom)
{
    if (rom.pci)
        return std::int64_t{rom.pos} + rom.pci->imageLength;
    // Without PCI data, the size byte at the image's offset 2 gives its length, so 0x80 means 128
    // * 512 = 65536 bytes.
    if (image.holds(rom.pos + sizeBytePos, 1))
        return std::int64_t{rom.pos} + std::int64_t{image.readByte(rom.pos + sizeBytePos)} * sizeUnit;
    return image.byteCount();
}

bool imagesEndBeforeFile(const ByteStore& image, const std::vector<RomImage>& chain)
{
    const RomImage& first = chain.front();
    if (!first.pci || first.pci->imageLength == 0 || !image.holds(sizeBytePos, 1))
        return false;
    const std::int64_t sizeByteLength = std::int64_t{image.readByte(sizeBytePos)} * sizeUnit;
    // For example, a size byte of 0x40 and a PCI length of 64 units both give 32768, so a
    // 65536-byte file yields true.
    return first.pci->imageLength == sizeByteLength && first.pci->imageLength < image.byteCount();
}

std::optional<EfiHeader> readEfiHeader(const ByteStore& image, Pos imagePos)
{
    if (!image.holds(imagePos, efiHeaderLen))
        return std::nullopt;
    // Dereferencing is fine here: the largest offset read is 0x16, whose word ends inside the
    // efiHeaderLen (0x18) bytes already checked.
    const auto word = [&](Pos offset) { return *readWord(image, imagePos + offset); };
    EfiHeader header;
    header.initializationSize = word(sizeBytePos);
    // The 32-bit signature is read as two words, low word first.
    header.signature = word(efiSignatureOffset) | (std::uint32_t{word(efiSignatureOffset + 2)} << 16);
    header.subsystem = word(efiSubsystemOffset);
    header.machineType = word(efiMachineTypeOffset);
    header.compressionType = word(efiCompressionOffset);
    header.imageOffset = word(efiImageOffsetOffset);
    return header;
}

}  // namespace sorvane
