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
    const std::int64_t structurePos = std::int64_t{imagePos} + *pointer;
    if (structurePos > std::int64_t{image.byteCount()})
        return std::nullopt;
    const Pos at = static_cast<Pos>(structurePos);
    if (!image.holds(at, pciDataLen) || readChars(image, at, 4) != "PCIR")
        return std::nullopt;
    PciData data;
    data.pos = at;
    data.vendorId = *readWord(image, at + vendorOffset);
    data.deviceId = *readWord(image, at + deviceOffset);
    data.interface = image.readByte(at + interfaceOffset);
    data.subClass = image.readByte(at + subClassOffset);
    data.baseClass = image.readByte(at + baseClassOffset);
    data.imageLength = std::int64_t{*readWord(image, at + imageLengthOffset)} * sizeUnit;
    data.codeType = image.readByte(at + codeTypeOffset);
    data.lastImage = (image.readByte(at + indicatorOffset) & lastImageBit) != 0;
    return data;
}

std::vector<RomImage> romChain(const ByteStore& image)
{
    std::vector<RomImage> chain{{0, readPciData(image, 0)}};
    for (;;) {
        const std::optional<PciData>& pci = chain.back().pci;
        if (!pci || pci->lastImage || pci->imageLength == 0)
            break;
        const std::int64_t next = std::int64_t{chain.back().pos} + pci->imageLength;
        if (next >= std::int64_t{image.byteCount()} || !hasRomSignature(image, static_cast<Pos>(next)))
            break;
        const auto pos = static_cast<Pos>(next);
        chain.push_back({pos, readPciData(image, pos)});
    }
    return chain;
}

std::optional<EfiHeader> readEfiHeader(const ByteStore& image, Pos imagePos)
{
    if (!image.holds(imagePos, efiHeaderLen))
        return std::nullopt;
    const auto word = [&](Pos offset) { return *readWord(image, imagePos + offset); };
    EfiHeader header;
    header.initializationSize = word(sizeBytePos);
    header.signature = word(efiSignatureOffset) | (std::uint32_t{word(efiSignatureOffset + 2)} << 16);
    header.subsystem = word(efiSubsystemOffset);
    header.machineType = word(efiMachineTypeOffset);
    header.compressionType = word(efiCompressionOffset);
    header.imageOffset = word(efiImageOffsetOffset);
    return header;
}

}  // namespace sorvane
