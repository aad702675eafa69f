/*
 * Checks how the value inspector turns the bytes under the caret into text: readNumber renders one
 * named reading as unsigned and signed decimal, readBits shows the bits of one byte, and inspect
 * runs the readings from a position in a built image and names the clock field that position falls
 * in. Each reading uses only as many bytes as its width and answers "-" for both texts when fewer
 * remain, so the cases put spare bytes after a value or cut the image short.
 */
#include "fields/valueinspector.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Looks the reading up by its exact name in numberReadings and throws invalid_argument when none
// matches, so a misspelled case name stops that case instead of quietly testing some other
// reading.
const NumberReading& reading(std::string_view name)
{
    for (const NumberReading& r : numberReadings)
        if (r.name == name)
            return r;
    throw std::invalid_argument("no reading " + std::string(name));
}

}  // namespace

struct NumberCase {
    const char* reading;
    Bytes bytes;  // from the caret to the image's end
    const char* unsignedText;
    const char* signedText;
};
class ReadNumber : public ::testing::TestWithParam<NumberCase> {};
TEST_P(ReadNumber, UnsignedAndSignedInItsByteOrder)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(readNumber(c.bytes, reading(c.reading)), (NumberTexts{c.unsignedText, c.signedText}));
}
// Bytes beyond the width are ignored: 16-bit LE of 2C 01 EE is 0x012C = 300, while BE of 2C 01 is
// 0x2C01 = 11265, and 0x80 as 8-bit is 128 unsigned and -128 in two's complement.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumber,
    ::testing::Values(
        NumberCase{"8-bit", {0x7F, 0xFF}, "127", "127"}, NumberCase{"8-bit", {0x80}, "128", "-128"},
        NumberCase{"8-bit", {0xFF}, "255", "-1"}, NumberCase{"8-bit", {}, "-", "-"},
        NumberCase{"16-bit LE", {0x2C, 0x01, 0xEE}, "300", "300"},
        NumberCase{"16-bit BE", {0x2C, 0x01}, "11265", "11265"},
        NumberCase{"16-bit LE", {0x00, 0x80}, "32768", "-32768"},
        NumberCase{"16-bit BE", {0xFF, 0xFE}, "65534", "-2"}, NumberCase{"16-bit LE", {0xFF}, "-", "-"},
        NumberCase{"32-bit LE", {0x78, 0x56, 0x34, 0x12}, "305419896", "305419896"},
        NumberCase{"32-bit BE", {0x78, 0x56, 0x34, 0x12, 0x00}, "2018915346", "2018915346"},
        NumberCase{"32-bit LE", {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295", "-1"},
        NumberCase{"32-bit BE", {0x80, 0x00, 0x00, 0x00}, "2147483648", "-2147483648"},
        NumberCase{"32-bit LE", {0x01, 0x02, 0x03}, "-", "-"}),
    [](const auto& info) {
        // The test name spells the reading and then each byte as two hex digits, e.g. 16-bit
        // LE_of_2C_01_EE, before caseName is applied to it.
        std::string name = std::string(info.param.reading) + "_of";
        for (const std::uint8_t b : info.param.bytes)
            name += "_" + toHex(b, 2);
        return caseName(name);
    });

TEST(ReadBits, FirstByteHighestBitFirst)
{
    // Only the first byte counts, so the trailing 0xFF never shows.
    EXPECT_EQ(readBits(Bytes{0xA5, 0xFF}), "10100101");
    EXPECT_EQ(readBits(Bytes{0x01}), "00000001");
    EXPECT_EQ(readBits(Bytes{}), "-");
}

struct InspectCase {
    const char* name;
    Pos size;
    Pos pos;
    const char* byte;        // unsigned 8-bit
    const char* word;        // unsigned 16-bit LE
    const char* doubleWord;  // unsigned 32-bit LE
    const char* clock;
};
class Inspect : public ::testing::TestWithParam<InspectCase> {};
TEST_P(Inspect, ReadsFromThePositionToTheImagesEndAndNamesTheClock)
{
    const InspectCase& c = GetParam();
    // Memory clock 305 (31 01) and core clock 200 (C8 00), each followed by known bytes.
    const ByteStore image = BiosBuilder(static_cast<std::size_t>(c.size))
                                .at(memClockPos, {0x31, 0x01, 0xAA, 0xBB})
                                .at(coreClockPos, {0xC8, 0x00, 0x12, 0x34, 0x56})
                                .at(4093, {0x01, 0x02, 0x03})
                                .store();
    const Inspection seen = inspect(image, c.pos);
    EXPECT_EQ(seen.numbers[0].unsignedText, c.byte);
    EXPECT_EQ(seen.numbers[1].unsignedText, c.word);
    EXPECT_EQ(seen.numbers[3].unsignedText, c.doubleWord);
    EXPECT_EQ(seen.clock, c.clock);
}
// At the memory clock the double word gathers 31 01 AA BB as 0xBBAA0131 = 3148480817; one byte
// before the clock no clock is named, even though the word read there reaches into it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Inspect,
    ::testing::Values(InspectCase{"memory clock", 4096, memClockPos, "49", "305", "3148480817", "305 Mhz"},
                      InspectCase{"second byte of the core clock", 4096, coreClockPos + 1, "0", "4608",
                                  "1446253056", "200 Mhz"},
                      InspectCase{"byte before the clock", 4096, memClockPos - 1, "0", "12544", "2852204800", ""},
                      // The image's last byte is its checksum, whatever field would lie there.
                      InspectCase{"last byte", memClockPos + 1, memClockPos, "49", "-", "-", ""},
                      InspectCase{"three bytes left", 4096, 4093, "1", "513", "-", ""},
                      InspectCase{"append position", 4096, 4096, "-", "-", "-", ""},
                      InspectCase{"empty image", 0, 0, "-", "-", "-", ""}),
    [](const auto& info) { return caseName(info.param.name); });
