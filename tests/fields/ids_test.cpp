/*
 * Tests the sub vendor and sub system ID fields: two bytes each, stored low byte first and shown
 * as four hex digits, high first. readSubId gives nothing when the two bytes do not fit in the
 * image. writeSubId takes an optional 0x or 0X prefix and up to four hex digits in either case,
 * pads them on the left with zeros and writes both bytes. Bad text is reported through the
 * messages sink and leaves the image as it was, and empty or prefix-only text writes nothing.
 * fitsSubIdField and subIdValue give the length rule and the parsed number on their own.
 */
#include "fields/ids.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "image/imageops.h"
#include "support/biosbuilder.h"
#include "support/casename.h"
#include "support/recordingmessages.h"

using namespace sorvane;
using namespace sorvane::test;

TEST(SubIds, ReadAsFourDigitsMostSignificantFirst)
{
    const ByteStore image = BiosBuilder().at(vendorIdPos, {0xCA, 0x18, 0x00, 0x00}).store();
    EXPECT_EQ(readSubId(image, vendorIdPos), "18CA");
    EXPECT_EQ(readSubId(image, subsysIdPos), "0000");
    // The sub system ID sits at 76-77, so a 78-byte image holds it and a 77-byte one does not,
    // while the vendor ID at 74-75 still fits; an empty store holds neither.
    EXPECT_TRUE(readSubId(BiosBuilder(78).store(), subsysIdPos).has_value());
    EXPECT_FALSE(readSubId(BiosBuilder(77).store(), subsysIdPos).has_value());
    EXPECT_TRUE(readSubId(BiosBuilder(77).store(), vendorIdPos).has_value());
    EXPECT_FALSE(readSubId(ByteStore{}, vendorIdPos).has_value());
}

struct IdWrite {
    const char* text;
    const char* stored;  // bytes at pos, pos + 1 after the write over CA 18
};
class WriteSubId : public ::testing::TestWithParam<IdWrite> {};
TEST_P(WriteSubId, EveryTextWritesTheWholeNumber)
{
    // Reading from byte 73 to 76 takes in the neighbours 00 and 40, which show that the write
    // touches only its own two bytes.
    ByteStore image = BiosBuilder().store();  // CA 18 at 74
    RecordingMessages messages;
    EXPECT_TRUE(writeSubId(image, messages, vendorIdPos, GetParam().text));
    EXPECT_EQ(readHex(image, vendorIdPos - 1, 4), std::string("00") + GetParam().stored + "40");
    EXPECT_TRUE(messages.shown.empty());
}
// Short texts are padded on the left: "abc" is 0x0ABC, stored BC 0A, and "18c" is 0x018C, stored
// 8C 01.
INSTANTIATE_TEST_SUITE_P(Texts, WriteSubId,
                         ::testing::Values(IdWrite{"", "CA18"}, IdWrite{"1", "0100"}, IdWrite{"ab", "AB00"},
                                           IdWrite{"abc", "BC0A"}, IdWrite{"18CA", "CA18"},
                                           IdWrite{"18c", "8C01"}, IdWrite{"0", "0000"},
                                           IdWrite{"FfFf", "FFFF"}, IdWrite{"0x18CA", "CA18"},
                                           IdWrite{"0X1", "0100"}, IdWrite{"0xabcd", "CDAB"},
                                           IdWrite{"0x", "CA18"}, IdWrite{"0X", "CA18"}),
                         [](const auto& info) { return caseName(std::string("text_") + info.param.text); });

TEST(SubIds, TheFieldAndTheBytesAgreeAfterEveryKeystroke)
{
    // Deleting 18CA digit by digit from the end, then typing it again.
    ByteStore image = BiosBuilder().store();
    RecordingMessages messages;
    for (const char* text : {"18C", "18", "1", "", "1", "18", "18C", "18CA"}) {
        ASSERT_TRUE(writeSubId(image, messages, vendorIdPos, text));
        const std::string shown = *readSubId(image, vendorIdPos);
        const std::string typed = text;
        // Empty text writes nothing, so the field keeps the previous number and is compared with
        // itself.
        EXPECT_EQ(typed.empty() ? shown : toHex(hexValue(typed), 4), shown) << text;
    }
    EXPECT_EQ(readHex(image, vendorIdPos, 2), "CA18");
}

TEST(SubIds, BadTextIsReportedAndWritesNothing)
{
    ByteStore image = BiosBuilder().store();
    const Bytes before = BiosBuilder().bytes();
    RecordingMessages messages;
    EXPECT_FALSE(writeSubId(image, messages, vendorIdPos, "G"));
    EXPECT_FALSE(writeSubId(image, messages, subsysIdPos, "1x"));
    EXPECT_FALSE(writeSubId(image, messages, subsysIdPos, " 12"));
    EXPECT_FALSE(writeSubId(image, messages, vendorIdPos, "12345"));
    // The prefix is taken once, in front, in either case; the digits after it are checked.
    EXPECT_FALSE(writeSubId(image, messages, vendorIdPos, "0x1G"));
    EXPECT_FALSE(writeSubId(image, messages, vendorIdPos, "0x0x1"));
    EXPECT_FALSE(writeSubId(image, messages, vendorIdPos, "x12"));
    EXPECT_FALSE(writeSubId(image, messages, vendorIdPos, "00x1"));
    EXPECT_FALSE(writeSubId(image, messages, vendorIdPos, "0x12345"));
    const std::string notHex(notHexText);
    const std::string tooLong(subIdTooLongText);
    // One message per rejected call, in call order: five digits, with or without the prefix, give
    // the length message; every other rejected text gives the not-hex one.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{notHex, notHex, notHex, tooLong, notHex, notHex, notHex,
                                                        notHex, tooLong}));
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), before);
}

TEST(SubIds, AFieldOutsideTheImageIsNeverWritten)
{
    ByteStore image = BiosBuilder(77).store();
    const Bytes before(image.bytes().begin(), image.bytes().end());
    RecordingMessages messages;
    // The sub system ID at 76-77 lies partly outside the 77-byte image: a non-empty text throws
    // instead of being reported, so no message is recorded.
    EXPECT_THROW(writeSubId(image, messages, subsysIdPos, "1234"), std::out_of_range);
    EXPECT_TRUE(writeSubId(image, messages, subsysIdPos, ""));  // nothing to write
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), before);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(SubIds, AFieldTakesFourDigitsAfterAnOptionalPrefix)
{
    // Only the length is judged here: "GGGG" fits though it is not hex, and "x1234" has no prefix,
    // so it counts as five characters.
    for (const char* text : {"", "0x", "1234", "0x1234", "0XFFFF", "GGGG", "0xGGGG"})
        EXPECT_TRUE(fitsSubIdField(text)) << text;
    for (const char* text : {"12345", "0x12345", "x1234"})
        EXPECT_FALSE(fitsSubIdField(text)) << text;
}

TEST(SubIds, TheValueATextStandsFor)
{
    EXPECT_EQ(subIdValue("18CA"), 0x18CAu);
    EXPECT_EQ(subIdValue("0x18ca"), 0x18CAu);
    EXPECT_EQ(subIdValue("0"), 0u);
    // No value for empty or prefix-only text, for non-hex digits, or for more than four digits.
    for (const char* text : {"", "0x", "0X", "G", "0xG", "12345"})
        EXPECT_FALSE(subIdValue(text).has_value()) << text;
}
