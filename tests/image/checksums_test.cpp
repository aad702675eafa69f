// Where a save stores checksums: the whole file's last byte where one image
// fills it, each image's own last byte in a chain or a padded dump.

#include "image/checksums.h"

#include <gtest/gtest.h>

#include <functional>

#include "image/imageops.h"
#include "support/casename.h"
#include "support/optionrom.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The sum of bytes [from, to), modulo 256.
int sumOf(const ByteStore& image, Pos from, Pos to)
{
    int sum = 0;
    for (Pos p = from; p < to; ++p)
        sum += image.readByte(p);
    return sum % 256;
}

Bytes padded(Bytes image, std::size_t size, std::uint8_t fill)
{
    image.resize(size, fill);
    return image;
}

struct PlacementCase {
    const char* name;
    std::function<Bytes()> file;
    std::vector<std::pair<Pos, Pos>> checked;  // the stretches whose bytes must sum to 0, each ends in a checksum
};

class ChecksumPlacement : public ::testing::TestWithParam<PlacementCase> {};

}  // namespace

TEST_P(ChecksumPlacement, EachImageSumsToZeroAndNoOtherByteChanges)
{
    const PlacementCase& c = GetParam();
    ByteStore image;
    image.load(c.file());
    // An edit in the first image breaks its checksum (the core clock's low byte).
    image.writeByte(coreClockPos, static_cast<std::uint8_t>(image.readByte(coreClockPos) + 1));
    const std::vector<std::uint8_t> before(image.bytes().begin(), image.bytes().end());
    storeChecksums(image);
    for (const auto& [from, to] : c.checked)
        EXPECT_EQ(sumOf(image, from, to), 0) << "bytes " << from << "-" << to - 1;
    for (Pos p = 0; p < image.byteCount(); ++p) {
        const bool checksumByte = std::any_of(c.checked.begin(), c.checked.end(), [&](auto s) { return s.second - 1 == p; });
        if (!checksumByte) {
            ASSERT_EQ(image.readByte(p), before[static_cast<std::size_t>(p)]) << "byte " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecksumPlacement,
    ::testing::Values(
        PlacementCase{"OneImageFillsTheFile", [] { return x86Image(65536, lastImage); }, {{0, 65536}}},
        // The EFI image's bytes never summed to 0: its last byte is left alone.
        PlacementCase{"X86AndEfi", [] { return joined({x86Image(65536, moreImages), efiImage(1024, lastImage)}); },
                      {{0, 65536}}},
        PlacementCase{"X86AndX86", [] { return joined({x86Image(65536, moreImages), x86Image(512, lastImage)}); },
                      {{0, 65536}, {65536, 66048}}},
        // An EFI image whose sum held in the file as loaded keeps it.
        PlacementCase{"X86AndChecksummedEfi",
                      [] { return joined({x86Image(2048, moreImages), checksummed(efiImage(1024, lastImage))}); },
                      {{0, 2048}, {2048, 3072}}},
        PlacementCase{"PaddedWithFF", [] { return padded(x86Image(49152, lastImage), 65536, 0xFF); }, {{0, 49152}}},
        // The size byte disagrees with the PCI image length: no well-formed ROM, the
        // whole file's rule.
        PlacementCase{"SizeByteDisagrees",
                      [] {
                          Bytes b = padded(x86Image(49152, lastImage), 65536, 0xFF);
                          b[sizeBytePos] = 0x80;
                          return b;
                      },
                      {{0, 65536}}},
        // Without a PCI data structure there is no image length to follow.
        PlacementCase{"NoPciStructure", [] { return BiosBuilder(65536).bytes(); }, {{0, 65536}}}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(ChecksumPlacement, OneImageGetsTheSameByteAsTheWholeFileRule)
{
    ByteStore image;
    image.load(x86Image(65536, lastImage));
    image.writeByte(coreClockPos, 0x2C);
    EXPECT_EQ(checksumsToStore(image), (std::vector<ChecksumByte>{{65535, computeChecksum(image)}}));
}

TEST(ChecksumPlacement, RestorePutsBackWhatTheBytesHeld)
{
    ByteStore image;
    image.load(joined({x86Image(2048, moreImages), x86Image(512, lastImage)}));
    image.writeByte(coreClockPos, 0x2C);
    image.writeByte(2100, 0x11);
    image.commitStep();
    const std::vector<std::uint8_t> before(image.bytes().begin(), image.bytes().end());
    const std::vector<ChecksumByte> previous = storeChecksums(image);
    EXPECT_EQ(previous.size(), 2u);
    restoreChecksums(image, previous);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image.bytes().begin()));
}
