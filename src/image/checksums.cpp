/*
 * Decides which checksum bytes a save writes, and writes them as plain stores, keeping what they
 * held so restoreChecksums can write those values back. Where the image chain does not end before
 * the file, the only checksum is the whole-file sum in the last byte. Otherwise each image that
 * lies within the file gets one in its own last byte.
 */
#include "image/checksums.h"

#include "image/imageops.h"
#include "image/romheader.h"

namespace sorvane {

namespace {

bool heldWhenLoaded(const ByteStore& image, Pos from, Pos to)
{
    // Only a range that lay wholly within the bytes as loaded can count.
    return to <= image.referenceSize() && image.referenceSum(from, to) == 0;
}

bool needsChecksum(const ByteStore& image, const RomImage& rom, Pos end)
{
    // An image without PCI data is treated as x86.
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
        // Skips images of one byte or less, and any that run past the file.
        if (end <= rom.pos + 1 || end > image.byteCount())
            continue;
        const auto to = static_cast<Pos>(end);
        if (needsChecksum(image, rom, to))
            checksums.push_back({to - 1, computeChecksum(image, rom.pos, to)});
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
