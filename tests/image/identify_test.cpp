#include "image/identify.h"

#include <gtest/gtest.h>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

IntegrityState integrityOf(const Bytes& bytes)
{
    ByteStore image;
    image.assign(bytes);
    return integrityState(integrityFigures(image, bytes));
}

}  // namespace

// ---- a small image worked out by hand -----------------------------------------------
// 1024 bytes, all zero but the size byte 02 (2 x 512 = 1024), the four ID bytes
// 10 39 40 03 at 74..77 with different bytes on either side, and the checksum byte.
// The bytes before the last sum to 2 + 0xEE + 0x10 + 0x39 + 0x40 + 0x03 + 0xFF = 0x27B,
// so the checksum byte that makes the total a multiple of 256 is 0x100 - 0x7B = 0x85.

Bytes handImage(std::uint8_t sizeByte, std::uint8_t lastByte)
{
    Bytes b(1024, 0);
    b[2] = sizeByte;
    b[73] = 0xEE;
    b[74] = 0x10;
    b[75] = 0x39;
    b[76] = 0x40;
    b[77] = 0x03;
    b[78] = 0xFF;
    b[1023] = lastByte;
    return b;
}

struct HandCase {
    const char* name;
    std::uint8_t sizeByte;
    std::uint8_t lastByte;
    std::uint8_t calculated;  // worked out by hand from the sum above
    IntegrityState light;
};

class HandComputed : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandComputed, ChecksumLightAndDevice)
{
    const HandCase& c = GetParam();
    const Bytes bytes = handImage(c.sizeByte, c.lastByte);
    ByteStore image;
    image.load(bytes);
    EXPECT_EQ(computeChecksum(image), c.calculated);
    const IntegrityFigures f = integrityFigures(image);
    EXPECT_EQ(f.projectedSize, std::int64_t{c.sizeByte} * 512);
    EXPECT_EQ(f.actualChecksum, c.lastByte);
    EXPECT_EQ(integrityState(f), c.light);
    EXPECT_EQ(identify(image).device, 1);  // "10394003": XG40 (A0)
}

// The size byte takes part in the sum, so each case gives its own checksum.
INSTANTIATE_TEST_SUITE_P(Cases, HandComputed,
                         ::testing::Values(HandCase{"good", 0x02, 0x85, 0x85, IntegrityState::Good},
                                           HandCase{"checksumOneOff", 0x02, 0x86, 0x85, IntegrityState::ChecksumError},
                                           HandCase{"sizeWrong", 0x03, 0x84, 0x84, IntegrityState::SizeError},
                                           HandCase{"sizeAndChecksumWrong", 0x01, 0x00, 0x86, IntegrityState::SizeError}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- texts and device -----------------------------------------------------------

TEST(BasicInfo, ReadsTheTextsUpToTheirFirstZeroByte)
{
    const ByteStore image = BiosBuilder().text(versionPos, std::string("1.00\0\0\0\0", 8)).store();
    const BasicInfo info = identify(image);
    EXPECT_EQ(info.version, "1.00");
    EXPECT_EQ(info.date, "2006/05/17");
    EXPECT_EQ(info.product, "XGI Volari");
}

TEST(BasicInfo, FullFieldWithoutZeroShowsAllOfItAndNoMore)
{
    const ByteStore image = BiosBuilder()
                                .text(versionPos, "ABCDEFGHIJ")  // two characters spill past the field
                                .text(productPos, std::string(19, 'P') + "Q")
                                .store();
    const BasicInfo info = identify(image);
    EXPECT_EQ(info.version, "ABCDEFGH");
    EXPECT_EQ(info.product, std::string(19, 'P'));
}

struct DeviceCase {
    std::array<std::uint8_t, 4> id;
    std::optional<int> device;
};
class DeviceIdentification : public ::testing::TestWithParam<DeviceCase> {};
TEST_P(DeviceIdentification, FourIdBytesNameTheDevice)
{
    const ByteStore image = BiosBuilder().at(vendorIdPos, GetParam().id).store();
    EXPECT_EQ(identify(image).device, GetParam().device);
}
INSTANTIATE_TEST_SUITE_P(Cases, DeviceIdentification,
                         ::testing::Values(DeviceCase{{0xCA, 0x18, 0x20, 0x00}, 0},
                                           DeviceCase{{0x10, 0x39, 0x40, 0x03}, 1},
                                           DeviceCase{{0xCA, 0x18, 0x40, 0x00}, 2},
                                           DeviceCase{{0x00, 0x00, 0x00, 0x00}, std::nullopt},
                                           DeviceCase{{0xCA, 0x18, 0x40, 0x01}, std::nullopt},
                                           DeviceCase{{0x18, 0xCA, 0x00, 0x40}, std::nullopt}),
                         [](const auto& info) { return hexName(info.param.id); });

TEST(BasicInfo, DeviceNamesAreTheListItems)
{
    EXPECT_EQ(deviceIds[0].name, "XG20");
    EXPECT_EQ(deviceIds[1].name, "XG40 (A0)");
    EXPECT_EQ(deviceIds[2].name, "XG40 (A1 and later)");
}

TEST(BasicInfo, ShortImageGivesOnlyTheFieldsItHoldsWholly)
{
    struct Case {
        std::size_t size;
        bool version, date, device, product;
    };
    for (const Case c : {Case{0, false, false, false, false}, Case{13, false, false, false, false},
                         Case{14, true, false, false, false}, Case{63, true, true, false, false},
                         Case{77, true, true, false, false}, Case{79, true, true, true, false}, Case{750, true, true, true, false},
                         Case{751, true, true, true, true}}) {
        const BasicInfo info = identify(BiosBuilder(c.size).store());
        EXPECT_EQ(info.version.has_value(), c.version) << c.size;
        EXPECT_EQ(info.date.has_value(), c.date) << c.size;
        EXPECT_EQ(info.device.has_value(), c.device) << c.size;
        EXPECT_EQ(info.product.has_value(), c.product) << c.size;
    }
}

// ---- integrity ------------------------------------------------------------------

TEST(Integrity, GreenYellowRed)
{
    EXPECT_EQ(integrityOf(BiosBuilder().bytes()), IntegrityState::Good);
    Bytes badSum = BiosBuilder().bytes();
    badSum.back() ^= 0x01;
    EXPECT_EQ(integrityOf(badSum), IntegrityState::ChecksumError);
    // A wrong size byte is red whether or not the checksum holds.
    EXPECT_EQ(integrityOf(BiosBuilder().sizeByte(0x7F).fixChecksum().bytes()), IntegrityState::SizeError);
    EXPECT_EQ(integrityOf(BiosBuilder().sizeByte(0x7F).bytes()), IntegrityState::SizeError);
    Bytes longer = BiosBuilder().bytes();
    longer.push_back(0);
    EXPECT_EQ(integrityOf(longer), IntegrityState::SizeError);
}

TEST(Integrity, FiguresOfALoadedImage)
{
    const Bytes bytes = BiosBuilder().bytes();
    ByteStore image;
    image.assign(bytes);
    const IntegrityFigures f = integrityFigures(image, bytes);
    EXPECT_EQ(f.projectedSize, 65536);
    EXPECT_EQ(f.actualSize, 65536);
    EXPECT_EQ(f.actualChecksum, bytes.back());
    EXPECT_EQ(f.calculatedChecksum, bytes.back());
}

TEST(Integrity, EditsChangeTheCalculatedChecksumOnlyAndTheReferenceGivesTheStoredOne)
{
    const Bytes reference = BiosBuilder().bytes();
    ByteStore image;
    image.assign(reference);
    image.writeByte(coreClockPos, static_cast<std::uint8_t>(image.readByte(coreClockPos) + 1));
    image.writeByte(image.byteCount() - 1, 0x00);  // the working image's last byte does not count
    const IntegrityFigures f = integrityFigures(image, reference);
    EXPECT_EQ(f.actualChecksum, reference.back());
    EXPECT_EQ(f.calculatedChecksum, (reference.back() + 255) % 256);
    EXPECT_EQ(integrityState(f), IntegrityState::ChecksumError);

    // A shorter working image takes its stored checksum from the reference at its own end.
    image.setByteCount(1024);
    const IntegrityFigures shorter = integrityFigures(image, reference);
    EXPECT_EQ(shorter.actualChecksum, reference[1023]);
    EXPECT_EQ(shorter.projectedSize, 65536);
    EXPECT_EQ(integrityState(shorter), IntegrityState::SizeError);
}

// The window's light and figures: the size byte and the checksum byte as they
// stand now, after any edit, not as the file was loaded.
TEST(Integrity, FiguresFollowTheBytesAsTheyStand)
{
    const Bytes file = BiosBuilder().bytes();
    ByteStore image;
    image.load(file);
    const Pos last = image.byteCount() - 1;
    EXPECT_EQ(integrityState(integrityFigures(image)), IntegrityState::Good);

    image.writeByte(coreClockPos, static_cast<std::uint8_t>(file[coreClockPos] + 1));
    IntegrityFigures f = integrityFigures(image);
    EXPECT_EQ(f.calculatedChecksum, (file.back() + 255) % 256);
    EXPECT_EQ(f.actualChecksum, file.back());
    EXPECT_EQ(integrityState(f), IntegrityState::ChecksumError);

    image.writeByte(last, computeChecksum(image));  // what a save stores
    f = integrityFigures(image);
    EXPECT_EQ(f.actualChecksum, (file.back() + 255) % 256);
    EXPECT_EQ(integrityState(f), IntegrityState::Good);

    image.writeByte(sizeBytePos, 0x7F);
    f = integrityFigures(image);
    EXPECT_EQ(f.projectedSize, 0x7F * 512);
    EXPECT_EQ(integrityState(f), IntegrityState::SizeError);
}

TEST(Integrity, ImagesTooShortForTheSizeByteAreRedWithoutReadingPastTheEnd)
{
    for (std::size_t size : {0u, 1u, 2u}) {
        const Bytes bytes(size, 0);
        ByteStore image;
        image.assign(bytes);
        const IntegrityFigures f = integrityFigures(image, bytes);
        EXPECT_FALSE(f.projectedSize.has_value()) << size;
        EXPECT_EQ(integrityState(f), IntegrityState::SizeError) << size;
    }
    // Three bytes hold a size byte of 0: projected 0, actual 3.
    const Bytes three{0, 0, 0};
    ByteStore image;
    image.assign(three);
    EXPECT_EQ(integrityFigures(image, three).projectedSize, 0);
    // An empty image has no checksum at all.
    EXPECT_FALSE(integrityFigures(ByteStore{}, {}).calculatedChecksum.has_value());
    EXPECT_FALSE(integrityFigures(ByteStore{}, {}).actualChecksum.has_value());
}
