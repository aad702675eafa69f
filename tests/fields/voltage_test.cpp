/*
 * Checks the memory voltage field: readVoltage recognises the four bytes at memVoltPos only when
 * they equal a whole entry of voltagePatterns, writeVoltage writes an entry's four bytes and
 * throws out_of_range for an index or image it cannot serve, and voltageIndex maps an entry's name
 * back to its index.
 */
#include "fields/voltage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

struct VoltageCase {
    std::array<std::uint8_t, 4> bytes;
    std::optional<int> index;
};
class ReadVoltage : public ::testing::TestWithParam<VoltageCase> {};
TEST_P(ReadVoltage, OnlyAWholeKnownPatternCounts)
{
    EXPECT_EQ(readVoltage(BiosBuilder().at(memVoltPos, GetParam().bytes).store()), GetParam().index);
}
// Half of one pattern followed by half of the other, or a single byte off, matches no entry.
INSTANTIATE_TEST_SUITE_P(Cases, ReadVoltage,
                         ::testing::Values(VoltageCase{{0x02, 0x82, 0x02, 0x82}, 0},
                                           VoltageCase{{0x03, 0x83, 0x03, 0x83}, 1},
                                           VoltageCase{{0x02, 0x82, 0x03, 0x83}, std::nullopt},
                                           VoltageCase{{0x02, 0x82, 0x02, 0x83}, std::nullopt},
                                           VoltageCase{{0x00, 0x00, 0x00, 0x00}, std::nullopt}),
                         [](const auto& info) { return hexName(info.param.bytes); });

TEST(Voltage, PatternNamesAreTheListItems)
{
    EXPECT_EQ(voltagePatterns[0].name, "Hynix");
    EXPECT_EQ(voltagePatterns[1].name, "Samsung");
}

TEST(Voltage, SwitchingWritesAllFourBytesAndSwitchingBackClearsTheMarks)
{
    const Bytes reference = BiosBuilder().bytes();  // Hynix
    ByteStore image;
    image.assign(reference);
    writeVoltage(image, 1);
    refreshChangedMarks(image, reference);
    EXPECT_EQ(readHex(image, memVoltPos, 4), "03830383");
    // Writing 03 83 03 83 over the Hynix bytes marks exactly the four bytes at memVoltPos and
    // nothing else.
    for (Pos p = 0; p < image.byteCount(); ++p)
        ASSERT_EQ(image.isByteChanged(p), p >= memVoltPos && p < memVoltPos + 4) << p;
    EXPECT_EQ(readVoltage(image), 1);
    writeVoltage(image, 0);
    refreshChangedMarks(image, reference);
    // Writing Hynix back makes the image equal to the reference again, so no byte stays marked.
    EXPECT_FALSE(image.anyMarked());
    EXPECT_EQ(readVoltage(image), 0);
}

TEST(Voltage, ShortImageOrUnknownIndexChangesNothing)
{
    ByteStore shortImage = BiosBuilder(1345).store();  // the pattern's last byte is missing
    const Bytes before(shortImage.bytes().begin(), shortImage.bytes().end());
    EXPECT_FALSE(readVoltage(shortImage).has_value());
    // The refused write throws, and the next check shows it left every byte as it was.
    EXPECT_THROW(writeVoltage(shortImage, 0), std::out_of_range);
    EXPECT_EQ(Bytes(shortImage.bytes().begin(), shortImage.bytes().end()), before);
    EXPECT_FALSE(readVoltage(ByteStore{}).has_value());

    ByteStore image = BiosBuilder().store();
    EXPECT_THROW(writeVoltage(image, 2), std::out_of_range);
    EXPECT_THROW(writeVoltage(image, -1), std::out_of_range);
    EXPECT_EQ(readVoltage(image), 0);
    // With 1347 bytes the whole pattern lies before the image's final checksum byte, so this one
    // reads while 1345 does not.
    EXPECT_TRUE(readVoltage(BiosBuilder(1347).store()).has_value());  // the last byte is the checksum
}

TEST(VoltageNames, NameOfAListItemGivesItsIndex)
{
    EXPECT_EQ(voltageIndex("Hynix"), 0);
    EXPECT_EQ(voltageIndex("Samsung"), 1);
    // Names match exactly, so a different letter case finds no entry.
    EXPECT_FALSE(voltageIndex("samsung").has_value());
    EXPECT_FALSE(voltageIndex("").has_value());
}
