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

}  // namespace

std::optional<std::uint16_t> readWord(const ByteStore& image, Pos pos)
{
    if (!image.holds(pos, 2))
        return std::nullopt;
    return static_cast<std::uint16_t>(image.readByte(pos) | (image.readByte(pos + 1) << 8));
}

bool hasRomSignature(const ByteStore& image)
{
    return image.holds(romSignaturePos, 2) && readHex(image, romSignaturePos, 2) == "55AA";
}

std::optional<PciData> readPciData(const ByteStore& image)
{
    const std::optional<std::uint16_t> pointer = readWord(image, pciDataPointerPos);
    if (!pointer || !image.holds(*pointer, pciDataLen) || readChars(image, *pointer, 4) != "PCIR")
        return std::nullopt;
    const Pos at = *pointer;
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

}  // namespace sorvane
