/*
 * Tests the boot-settings field helpers: the two boot switches sharing one flag byte, the message
 * colour, the display time and the TV mode. Each test builds an image with BiosBuilder, sets raw
 * bytes at a field's position, then reads through the helper or writes and inspects the raw byte.
 * Reads return an optional that is empty when the field lies past the image's end. Writes throw
 * std::out_of_range for a value outside the offered list or a position outside the image, and
 * several tests check that the byte is then left as it was.
 */
#include "fields/boot.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "image/imageops.h"
#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Copies the store's bytes into a plain Bytes so the bounds test can compare whole contents before
// and after the failed writes.
Bytes bytesOf(const ByteStore& image) { return Bytes(image.bytes().begin(), image.bytes().end()); }

}  // namespace

// 0x22 sets exactly the two switch bits and 0xDD is its complement, so both read true and then
// both false. Worked: 0xDD with BootMessages set gives 0xFD (bit 0x20), and SoftTv then adds 0x02
// to give 0xFF; from 0x20, setting SoftTv gives 0x22 and clearing BootMessages leaves 0x02.
TEST(BootFlags, EachSwitchIsOneBitAndTheOthersStay)
{
    EXPECT_EQ(readBootFlag(BiosBuilder().at(bootFlagsPos, {0x22}).store(), BootFlag::BootMessages), true);
    EXPECT_EQ(readBootFlag(BiosBuilder().at(bootFlagsPos, {0x22}).store(), BootFlag::SoftTv), true);
    EXPECT_EQ(readBootFlag(BiosBuilder().at(bootFlagsPos, {0xDD}).store(), BootFlag::BootMessages), false);
    EXPECT_EQ(readBootFlag(BiosBuilder().at(bootFlagsPos, {0xDD}).store(), BootFlag::SoftTv), false);

    ByteStore image = BiosBuilder().at(bootFlagsPos, {0xDD}).store();
    writeBootFlag(image, BootFlag::BootMessages, true);
    EXPECT_EQ(image.readByte(bootFlagsPos), 0xFD);
    writeBootFlag(image, BootFlag::SoftTv, true);
    EXPECT_EQ(image.readByte(bootFlagsPos), 0xFF);

    image.writeByte(bootFlagsPos, 0x20);
    writeBootFlag(image, BootFlag::SoftTv, true);
    EXPECT_EQ(image.readByte(bootFlagsPos), 0x22);
    writeBootFlag(image, BootFlag::BootMessages, false);
    EXPECT_EQ(image.readByte(bootFlagsPos), 0x02);
    writeBootFlag(image, BootFlag::BootMessages, false);  // already clear
    EXPECT_EQ(image.readByte(bootFlagsPos), 0x02);

    // Over all 256 byte values, setting BootMessages changes no bit but 0x20, and clearing SoftTv
    // equals masking 0x02 off, so no write disturbs other bits.
    for (int b = 0; b < 256; ++b) {
        const auto flags = static_cast<std::uint8_t>(b);
        ASSERT_EQ(withBootFlag(flags, BootFlag::BootMessages, true) & ~0x20, flags & ~0x20);
        ASSERT_EQ(withBootFlag(flags, BootFlag::SoftTv, false), flags & ~0x02);
    }
}

// There are 15 names but the colour table reaches index 15, a sixteenth entry; name index 3
// ("Red") lines up with colour {128, 0, 0} at the same index.
TEST(MessageColor, FifteenItemsSixteenColours)
{
    ASSERT_EQ(messageColorNames.size(), 15u);
    EXPECT_EQ(messageColorNames[0], "Blue");
    EXPECT_EQ(messageColorNames[3], "Red");
    EXPECT_EQ(messageColorNames[14], "White intensified");
    EXPECT_EQ(msgColors[3], (Rgb{128, 0, 0}));
    EXPECT_EQ(msgColors[6], (Rgb{192, 192, 192}));
    EXPECT_EQ(msgColors[15], (Rgb{255, 255, 255}));
}

// The expected result for one stored byte: an empty listIndex means messageColorShown must return
// nothing, and color is then not checked.
struct ColorCase {
    int stored;
    std::optional<int> listIndex;  // none: nothing changes
    Rgb color;
};
class MessageColorShownCase : public ::testing::TestWithParam<ColorCase> {};
TEST_P(MessageColorShownCase, StoredNumberToItemAndColour)
{
    const auto shown = messageColorShown(GetParam().stored);
    ASSERT_EQ(shown.has_value(), GetParam().listIndex.has_value());
    if (shown) {
        EXPECT_EQ(shown->listIndex, *GetParam().listIndex);
        EXPECT_EQ(shown->color, GetParam().color);
    }
}
// Stored number n shows list item n - 1 in colour msgColors[n - 1]; for example 4 gives item 3 in
// {128, 0, 0}. 16 still yields a colour although item 15 is past the name list, while 0, 17 and
// 255 yield nothing.
INSTANTIATE_TEST_SUITE_P(Cases, MessageColorShownCase,
                         ::testing::Values(ColorCase{1, 0, {0, 0, 128}}, ColorCase{4, 3, {128, 0, 0}},
                                           ColorCase{15, 14, {255, 255, 255}},
                                           ColorCase{16, 15, {255, 255, 255}},  // index 15 has no item
                                           ColorCase{0, std::nullopt, {}}, ColorCase{17, std::nullopt, {}},
                                           ColorCase{255, std::nullopt, {}}),
                         [](const auto& info) { return caseName("stored" + std::to_string(info.param.stored)); });

// The neighbours 0xAA and 0xBB prove only the one byte is written. The read returns the stored
// number 2 as is, while a write stores the list index plus one: 14 becomes 0x0F and 0 becomes
// 0x01. Indexes 15 and -1 throw and leave 0x01 in place.
TEST(MessageColor, PickStoresTheNumberOnly)
{
    ByteStore image = BiosBuilder().at(msgColorPos - 1, {0xAA, 0x02, 0xBB}).store();
    EXPECT_EQ(readMessageColor(image), 2);
    writeMessageColor(image, 14);
    EXPECT_EQ(readHex(image, msgColorPos - 1, 3), "AA0FBB");
    writeMessageColor(image, 0);
    EXPECT_EQ(readHex(image, msgColorPos - 1, 3), "AA01BB");
    EXPECT_THROW(writeMessageColor(image, 15), std::out_of_range);
    EXPECT_THROW(writeMessageColor(image, -1), std::out_of_range);
    EXPECT_EQ(image.readByte(msgColorPos), 0x01);
}

// The count is in tenths of a second: 25 gives "2.5 secs", and whole seconds drop the fraction, so
// 10 gives "1 secs". The separator is passed in as text, here a comma or U+066B. The 61 items
// cover 0 to 60.
TEST(DisplayTime, SixtyOneItemsInTheLocalesSeparator)
{
    EXPECT_EQ(displayTimeText(0, "."), "0 secs");
    EXPECT_EQ(displayTimeText(1, "."), "0.1 secs");
    EXPECT_EQ(displayTimeText(10, "."), "1 secs");
    EXPECT_EQ(displayTimeText(25, "."), "2.5 secs");
    EXPECT_EQ(displayTimeText(59, "."), "5.9 secs");
    EXPECT_EQ(displayTimeText(60, "."), "6 secs");
    EXPECT_EQ(displayTimeText(1, ","), "0,1 secs");
    EXPECT_EQ(displayTimeText(25, ","), "2,5 secs");
    EXPECT_EQ(displayTimeText(60, ","), "6 secs");
    EXPECT_EQ(displayTimeText(37, "\u066B"), "3\u066B" "7 secs");
    EXPECT_EQ(displayTimeItemCount, 61);
}

// A stored 61 is read back unchanged even though only 0 to 60 can be written; 60 is written as
// 0x3C, and 61 throws with the byte still 0.
TEST(DisplayTime, ReadAsStoredWriteOnlyOffered)
{
    ByteStore image = BiosBuilder().at(dispTimePos, {61}).store();
    EXPECT_EQ(readDisplayTime(image), 61);
    writeDisplayTime(image, 60);
    EXPECT_EQ(image.readByte(dispTimePos), 0x3C);
    writeDisplayTime(image, 0);
    EXPECT_EQ(image.readByte(dispTimePos), 0x00);
    EXPECT_THROW(writeDisplayTime(image, 61), std::out_of_range);
    EXPECT_EQ(image.readByte(dispTimePos), 0x00);
}

// Only codes 0, 1, 5 and 9 map to list items 0 to 3, so tvModes[2] ("PAL-M") is code 5. readTvMode
// returns the raw byte (2 here, which has no item), and writing index 3 stores code 0x09.
TEST(TvMode, FourCodes)
{
    EXPECT_EQ(tvModeIndex(0), 0);
    EXPECT_EQ(tvModeIndex(1), 1);
    EXPECT_EQ(tvModeIndex(5), 2);
    EXPECT_EQ(tvModeIndex(9), 3);
    for (int code : {2, 3, 4, 6, 8, 10, 255})
        EXPECT_FALSE(tvModeIndex(code).has_value()) << code;
    EXPECT_EQ(tvModes[2].name, "PAL-M");

    ByteStore image = BiosBuilder().at(tvModePos, {2}).store();
    EXPECT_EQ(readTvMode(image), 2);
    writeTvMode(image, 3);
    EXPECT_EQ(image.readByte(tvModePos), 0x09);
    writeTvMode(image, 0);
    EXPECT_EQ(image.readByte(tvModePos), 0x00);
    EXPECT_THROW(writeTvMode(image, 4), std::out_of_range);
}

// An image of n bytes holds positions 0 to n - 1, so a field at position p needs at least p + 1
// bytes. The 87-byte image reaches the display time but not the boot flags, the TV mode or the
// message colour.
TEST(BootSettings, FieldsOutsideTheImageAreNeitherReadNorWritten)
{
    // 87 bytes: the display time (86) is inside, the boot flags (87) are not.
    ByteStore image = BiosBuilder(87).store();
    const Bytes before = bytesOf(image);
    EXPECT_TRUE(readDisplayTime(image).has_value());
    EXPECT_FALSE(readBootFlag(image, BootFlag::BootMessages).has_value());
    EXPECT_FALSE(readTvMode(image).has_value());
    EXPECT_FALSE(readMessageColor(image).has_value());
    EXPECT_THROW(writeBootFlag(image, BootFlag::SoftTv, true), std::out_of_range);
    EXPECT_THROW(writeTvMode(image, 1), std::out_of_range);
    EXPECT_THROW(writeMessageColor(image, 1), std::out_of_range);
    EXPECT_EQ(bytesOf(image), before);

    // 572 bytes lack the message colour and 573 bytes hold it, which puts msgColorPos at 572.
    EXPECT_FALSE(readMessageColor(BiosBuilder(572).store()).has_value());
    EXPECT_TRUE(readMessageColor(BiosBuilder(573).store()).has_value());
}
