#include "image/checksums.h"

#include "image/imageops.h"
#include "image/romheader.h"

namespace sorvane {

namespace {

// The value for the last byte of [from, to) that makes the stretch sum to a
// multiple of 256, from the stretch's sum.
std::uint8_t checksumOf(const ByteStore& image, Pos from, Pos to)
{
    const auto last = image.readByte(to - 1);
    return static_cast<std::uint8_t>((256 - (image.byteSum(from, to) - last)) & 0xFF);
}

bool heldWhenLoaded(const ByteStore& image, Pos from, Pos to)
{
    return to <= image.referenceSize() && image.referenceSum(from, to) == 0;
}

bool needsChecksum(const ByteStore& image, const RomImage& rom, Pos end)
{
    const bool x86 = !rom.pci || rom.pci->codeType == x86CodeType;
    return x86 || heldWhenLoaded(image, rom.pos, end);
}

}  // namespace

std::vector<ChecksumByte> checksumsToStore(const ByteStore& image)
{
    if (image.empty())
        return {};
    const std::vector<RomImage> chain = romChain(image);
    if (!imagesEndBeforeFile(image, chain))
        return {{image.byteCount() - 1, computeChecksum(image)}};
    std::vector<ChecksumByte> checksums;
    for (const RomImage& rom : chain) {
        const std::int64_t end = romImageEnd(image, rom);
        if (end <= rom.pos + 1 || end > image.byteCount())
            continue;
        const auto to = static_cast<Pos>(end);
        if (needsChecksum(image, rom, to))
            checksums.push_back({to - 1, checksumOf(image, rom.pos, to)});
    }
    return checksums;
}

std::vector<ChecksumByte> storeChecksums(ByteStore& image)
{
    std::vector<ChecksumByte> previous;
    for (const ChecksumByte& checksum : checksumsToStore(image)) {
        previous.push_back({checksum.pos, image.readByte(checksum.pos)});
        image.writeByte(checksum.pos, checksum.value);
    }
    return previous;
}

void restoreChecksums(ByteStore& image, const std::vector<ChecksumByte>& previous)
{
    for (const ChecksumByte& checksum : previous)
        image.writeByte(checksum.pos, checksum.value);
}

}  // namespace sorvane
