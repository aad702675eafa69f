/*
 * Checks the free image operations against small stores: hex and character reading and writing,
 * bit texts, nibbles, the checksum, changed marks and the parsing of typed offsets. Each test
 * builds a store through storeOf or BiosBuilder, calls the operation under test and compares the
 * resulting bytes, texts or marks. Positions outside the image are expected to throw
 * std::out_of_range, malformed hex std::invalid_argument and bad bit texts std::runtime_error. A
 * nibble value outside 0 to 15 is instead reported through RecordingMessages and writes nothing.
 */
#include "image/imageops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/biosbuilder.h"
#include "support/recordingmessages.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

namespace {

// Moves the bytes into a store through assign; the SetHexString test expects writes to such a
// store to set no mark.
ByteStore storeOf(Bytes bytes)
{
    ByteStore s;
    s.assign(std::move(bytes));
    return s;
}

}  // namespace

// ---- text conversions -------------------------------------------------------

struct ReverseCase {
    const char* in;
    const char* out;
};
class ReverseHex : public ::testing::TestWithParam<ReverseCase> {};
TEST_P(ReverseHex, SwapsByteGroupsCountedFromTheEnd)
{
    // Pairs are taken from the end and a leftover leading digit is dropped: ABC gives BC, and 2C01
    // gives 012C, which hexValue reads as 300.
    EXPECT_EQ(reverseHexPairs(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Cases, ReverseHex,
                         ::testing::Values(ReverseCase{"AABBCC", "CCBBAA"}, ReverseCase{"1234", "3412"},
                                           ReverseCase{"ABC", "BC"}, ReverseCase{"A", ""}, ReverseCase{"", ""},
                                           ReverseCase{"2C01", "012C"}),
                         [](const auto& info) { return caseName(std::string("in_") + info.param.in); });

TEST(GrabStrings, HexIsUpperCaseInImageOrderAndCharsKeepZeroBytes)
{
    const ByteStore s = storeOf({0x41, 0x00, 0x42, 0xAB, 0x0F});
    // Bytes 2 to 4 come back as two upper-case digits each, in image order; a count of zero or
    // less gives empty text instead of throwing.
    EXPECT_EQ(readHex(s, 2, 3), "42AB0F");
    EXPECT_EQ(readHex(s, 0, 0), "");
    EXPECT_EQ(readHex(s, 0, -3), "");
    // The zero byte stays inside the text rather than ending it, so three characters come back.
    const std::string chars = readChars(s, 0, 3);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0], 'A');
    EXPECT_EQ(chars[1], '\0');
    EXPECT_EQ(chars[2], 'B');
    // Byte values above 127 come back as the same code, not a converted one.
    EXPECT_EQ(static_cast<unsigned char>(readChars(s, 3, 1)[0]), 0xAB);
    EXPECT_EQ(readChars(s, 4, 0), "");
}

TEST(GrabStrings, RangeReachingOutsideTheImageThrows)
{
    const ByteStore s = storeOf({1, 2, 3});
    EXPECT_THROW(readHex(s, 2, 2), std::out_of_range);
    EXPECT_THROW(readHex(s, -1, 1), std::out_of_range);
    EXPECT_THROW(readChars(s, 3, 1), std::out_of_range);
    EXPECT_THROW(readChars(ByteStore{}, 0, 1), std::out_of_range);
    // A range near the top of the position type must not wrap around.
    EXPECT_THROW(readHex(s, 1, 0x7FFFFFFF), std::out_of_range);
}

TEST(SetHexString, WritesPairsInOrderAcceptingEitherCase)
{
    ByteStore s = storeOf({9, 9, 9, 9});
    writeHex(s, "0a1B", 1);
    EXPECT_THAT(s.bytes(), ElementsAre(9, 0x0A, 0x1B, 9));
    EXPECT_FALSE(s.anyMarked());  // a plain store sets no mark
}

TEST(SetHexString, OddOrEmptyTextWritesNothing)
{
    ByteStore s = storeOf({9, 9, 9});
    writeHex(s, "ABC", 0);
    writeHex(s, "", 0);
    // Odd length writes nothing even where the range would not fit.
    EXPECT_NO_THROW(writeHex(s, "ABC", 2));
    EXPECT_THAT(s.bytes(), ElementsAre(9, 9, 9));
}

TEST(SetHexString, BadPairThrowsWithThePairsBeforeItWritten)
{
    ByteStore s = storeOf({9, 9, 9});
    // Pair 01 is written, then G2 throws and 03 is never reached: pairs are checked one at a time,
    // not all before writing.
    EXPECT_THROW(writeHex(s, "01G203", 0), std::invalid_argument);
    EXPECT_THAT(s.bytes(), ElementsAre(0x01, 9, 9));
}

TEST(SetHexString, RangeOutsideTheImageThrowsAndWritesNothing)
{
    ByteStore s = storeOf({9, 9, 9});
    // Here the range check comes before any pair, so nothing is written: 0102 at 2 would need
    // position 3.
    EXPECT_THROW(writeHex(s, "0102", 2), std::out_of_range);
    EXPECT_THROW(writeHex(s, "01", -1), std::out_of_range);
    EXPECT_THAT(s.bytes(), ElementsAre(9, 9, 9));
}

TEST(SetString, WritesCharacterCodesAsBytes)
{
    ByteStore s = storeOf({0, 0, 0, 0});
    // The character 0xE9 is stored as the byte 0xE9, and the zero in the middle is written like
    // any other code.
    writeChars(s, std::string("A\0\xE9", 3), 1);
    EXPECT_THAT(s.bytes(), ElementsAre(0, 'A', 0, 0xE9));
    writeChars(s, "", 4);  // empty text writes nothing, even at the end
    // XYZ at 2 needs positions 2 to 4; the throw leaves positions 2 and 3 as they were.
    EXPECT_THROW(writeChars(s, "XYZ", 2), std::out_of_range);
    EXPECT_THAT(s.bytes(), ElementsAre(0, 'A', 0, 0xE9));
}

TEST(IsHex, AcceptsOnlyHexDigitsOfEitherCase)
{
    // The empty text passes, since it holds no character outside the hex digits.
    EXPECT_TRUE(isHex(""));
    EXPECT_TRUE(isHex("ff"));
    EXPECT_TRUE(isHex("0123456789abcdefABCDEF"));
    EXPECT_FALSE(isHex("12G4"));
    EXPECT_FALSE(isHex("12 4"));
    EXPECT_FALSE(isHex("-1"));
}

TEST(HexNumbers, ToHexPadsAndHexValueReadsBothCases)
{
    EXPECT_EQ(toHex(200, 4), "00C8");
    EXPECT_EQ(toHex(0, 2), "00");
    EXPECT_EQ(toHex(0x12345, 4), "12345");  // never cut
    EXPECT_EQ(hexValue("012c"), 300u);
    // Eight digits, the full 32 bits, are accepted; nine digits with a larger value throw.
    EXPECT_EQ(hexValue("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_THROW(hexValue(""), std::invalid_argument);
    EXPECT_THROW(hexValue("1G"), std::invalid_argument);
    EXPECT_THROW(hexValue("100000000"), std::invalid_argument);
}

// ---- bit texts and nibbles --------------------------------------------------

TEST(BitText, IntToBinKeepsTheLowDigits)
{
    // 300 is 0x12C, and its low eight bits 0x2C give 00101100; -1 keeps its low four ones, and
    // width 0 gives empty text.
    EXPECT_EQ(toBinary(300, 8), "00101100");
    EXPECT_EQ(toBinary(5, 4), "0101");
    EXPECT_EQ(toBinary(0xA5, 8), "10100101");
    EXPECT_EQ(toBinary(-1, 4), "1111");
    EXPECT_EQ(toBinary(7, 0), "");
}

TEST(BitText, BinToIntReadsUpTo32Digits)
{
    EXPECT_EQ(binaryValue("00101100"), 44);
    EXPECT_EQ(binaryValue("1"), 1);
    // Thirty-two digits are read as a signed 32-bit value: all ones is -1 and a lone top bit is
    // INT32_MIN.
    EXPECT_EQ(binaryValue(std::string(32, '1')), -1);
    EXPECT_EQ(binaryValue("1" + std::string(31, '0')), INT32_MIN);
    for (int v : {0, 1, 44, 0xA5, 255})
        EXPECT_EQ(binaryValue(toBinary(v, 8)), v);
}

TEST(BitText, BinToIntFailsWithItsTwoMessages)
{
    // The exact texts are compared, so any change to the wording of either message fails here.
    const std::string lengthText = "Die Zahl muss zwischen 1 und 32 Stellen haben.";
    const std::string digitText = "Es dürfen nur die Ziffern 0 und 1 vorkommen.";
    for (const std::string& bad : {std::string(), std::string(33, '0')}) {
        try {
            binaryValue(bad);
            ADD_FAILURE() << "no error for a text of " << bad.size() << " digits";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), lengthText);
        }
    }
    // Each of these has a valid length but a character other than 0 or 1, a space or a letter
    // included.
    for (const char* bad : {"0102", "1 0", "x"}) {
        try {
            binaryValue(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), digitText);
        }
    }
}

TEST(Nibbles, ReadAndReplaceOneHalf)
{
    ByteStore s = storeOf({0xA5});
    RecordingMessages messages;
    // 0xA5 splits into high 10 and low 5; setting low to 7 gives 0xA7, then high to 7 gives 0x77.
    EXPECT_EQ(readNibble(s, Nibble::High, 0), 10);
    EXPECT_EQ(readNibble(s, Nibble::Low, 0), 5);
    writeNibble(s, messages, Nibble::Low, 0, 7);
    EXPECT_EQ(s.readByte(0), 0xA7);
    writeNibble(s, messages, Nibble::High, 0, 7);
    EXPECT_EQ(s.readByte(0), 0x77);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(Nibbles, ValueOutsideZeroToFifteenIsReportedAndWritesNothing)
{
    ByteStore s = storeOf({0xA5});
    RecordingMessages messages;
    writeNibble(s, messages, Nibble::High, 0, 16);
    writeNibble(s, messages, Nibble::Low, 0, -1);
    EXPECT_EQ(s.readByte(0), 0xA5);
    EXPECT_THAT(messages.shown, ElementsAre("Error! setNibble can only work from 0-15.",
                                            "Error! setNibble can only work from 0-15."));
}

TEST(Nibbles, PositionOutsideTheImageThrows)
{
    ByteStore s = storeOf({0xA5});
    RecordingMessages messages;
    // A bad position throws rather than adding a message, unlike a bad value.
    EXPECT_THROW(readNibble(s, Nibble::High, 1), std::out_of_range);
    EXPECT_THROW(writeNibble(s, messages, Nibble::High, 1, 3), std::out_of_range);
    EXPECT_THROW(writeNibble(s, messages, Nibble::Low, -1, 3), std::out_of_range);
    EXPECT_EQ(s.readByte(0), 0xA5);
}

// ---- checksum and changed marks ---------------------------------------------

TEST(Checksum, MakesTheSumAMultipleOf256WithoutTheLastByte)
{
    // With no byte before the last the sum is 0, so the checksum is 0.
    EXPECT_EQ(computeChecksum(Bytes{}), 0);
    EXPECT_EQ(computeChecksum(Bytes{0x77}), 0);
    // 1 + 2 = 3, and 256 - 3 = 253 = 0xFD.
    EXPECT_EQ(computeChecksum(Bytes{0x01, 0x02, 0x00}), 0xFD);
    EXPECT_EQ(computeChecksum(Bytes{0x01, 0x02, 0x55}), 0xFD);  // the last byte takes no part
    // 0x80 + 0x80 = 0x100 already sums to a multiple of 256, so the checksum is 0.
    EXPECT_EQ(computeChecksum(Bytes{0x80, 0x80, 0x13}), 0x00);
    const Bytes valid = BiosBuilder().bytes();
    EXPECT_EQ(computeChecksum(valid), valid.back());
}

TEST(Checksum, LargeImagesSumEveryByte)
{
    // Over 16 MiB of 0xFF: the sum passes every lane and block width.
    Bytes big((16u << 20) + 3, 0xFF);
    // The reference sum, (16 MiB + 2) times 255 = 4278190590, still fits in 32 bits, so it does
    // not wrap.
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < big.size(); ++i)
        sum += big[i];
    // The outer % 256 turns a remainder of 0 into checksum 0 instead of 256.
    EXPECT_EQ(computeChecksum(big), (256 - sum % 256) % 256);
    // One byte lowered by 1 lowers the sum by 1, which raises the checksum by one.
    big[5] = 0xFE;
    EXPECT_EQ(computeChecksum(big), (256 - (sum - 1) % 256) % 256);
}

TEST(RefreshChangedMarks, MarksExactlyTheBytesThatDifferFromTheReference)
{
    const Bytes reference = BiosBuilder(1000).bytes();
    ByteStore s;
    s.assign(reference);
    // Positions on both sides of the 64-byte word edges and in the tail.
    const std::vector<Pos> changed{0, 63, 64, 127, 500, 998, 999};
    // Each chosen byte gets its complement, so it differs from the reference for certain.
    for (Pos p : changed)
        s.writeByte(p, static_cast<std::uint8_t>(~reference[static_cast<std::size_t>(p)]));
    refreshChangedMarks(s, reference);
    for (Pos p = 0; p < s.byteCount(); ++p)
        EXPECT_EQ(s.isByteChanged(p), std::find(changed.begin(), changed.end(), p) != changed.end()) << p;

    // Writing the loaded value back clears that byte's mark and only that one.
    s.writeByte(64, reference[64]);
    s.writeByte(999, reference[999]);
    // After two bytes are restored a second refresh compares again; their neighbours 63 and 998
    // keep their marks.
    refreshChangedMarks(s, reference);
    EXPECT_FALSE(s.isByteChanged(64));
    EXPECT_FALSE(s.isByteChanged(999));
    EXPECT_TRUE(s.isByteChanged(63));
    EXPECT_TRUE(s.isByteChanged(998));
}

TEST(RefreshChangedMarks, ClearsMarksSetByHandAndLeavesBytesPastTheReferenceAlone)
{
    const Bytes reference{1, 2, 3, 4};
    ByteStore s;
    s.assign({1, 2, 3, 4, 5, 6});
    // Position 0 matches the reference, so its hand-set mark is cleared; position 5 lies past the
    // four reference bytes.
    s.setByteChanged(0, true);
    s.setByteChanged(5, true);
    refreshChangedMarks(s, reference);
    EXPECT_FALSE(s.isByteChanged(0));
    EXPECT_TRUE(s.isByteChanged(5));  // beyond the reference: not visited
}

TEST(RefreshChangedMarks, WorkingImageShorterThanTheReferenceComparesOnlyWhatIsThere)
{
    const Bytes reference(200, 7);
    ByteStore s;
    // 130 bytes against 200 reference bytes: only positions 0 to 129 are compared.
    s.assign(Bytes(130, 7));
    s.writeByte(129, 8);
    refreshChangedMarks(s, reference);
    EXPECT_TRUE(s.isByteChanged(129));
    EXPECT_FALSE(s.isByteChanged(128));
}

struct OffsetCase {
    const char* typed;
    std::optional<std::int64_t> offset;
};
class ParseOffset : public ::testing::TestWithParam<OffsetCase> {};
TEST_P(ParseOffset, HexAfter0xOtherwiseDecimal)
{
    EXPECT_EQ(parseOffset(GetParam().typed), GetParam().offset);
}
// Hex needs 0x or 0X and decimal takes digits only; 1F0 without prefix, a sign, a space, trailing
// text or a bare 0x give no offset, and any value too large becomes 0x80000000.
INSTANTIATE_TEST_SUITE_P(Cases, ParseOffset,
                         ::testing::Values(OffsetCase{"0x1F0", 0x1F0}, OffsetCase{"0X1f0", 0x1F0}, OffsetCase{"496", 496},
                                           OffsetCase{"0", 0}, OffsetCase{"0x7FFFFFFF", 0x7FFFFFFF},
                                           // A number past every position is one, out of range.
                                           OffsetCase{"0x80000000", 0x80000000}, OffsetCase{"99999999999", 0x80000000},
                                           OffsetCase{"0xFFFFFFFFFFFFFFFFFFFF", 0x80000000},
                                           OffsetCase{"99999999999z", std::nullopt},
                                           OffsetCase{"", std::nullopt}, OffsetCase{"0x", std::nullopt},
                                           OffsetCase{"1F0", std::nullopt}, OffsetCase{"-1", std::nullopt},
                                           OffsetCase{" 5", std::nullopt}),
                         [](const auto& info) { return caseName(std::string("typed_") + info.param.typed); });

struct GoToCase {
    const char* typed;
    Pos caret;
    std::optional<std::int64_t> target;
};
class ParseGoToTarget : public ::testing::TestWithParam<GoToCase> {};
TEST_P(ParseGoToTarget, PlusOrMinusCountFromTheCaret)
{
    EXPECT_EQ(parseGoToTarget(GetParam().typed, GetParam().caret), GetParam().target);
}
// A leading + or - counts from the caret with no clamping: -0x21 from 0x20 gives -1, and
// -99999999999 first becomes 0x80000000, giving 5 - 0x80000000 from caret 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseGoToTarget,
    ::testing::Values(GoToCase{"+0x10", 0x20, 0x30}, GoToCase{"+16", 0x20, 0x30}, GoToCase{"-0x10", 0x20, 0x10},
                      GoToCase{"-32", 0x20, 0}, GoToCase{"+0", 7, 7},
                      // Outside the image: the caller says so.
                      GoToCase{"-0x21", 0x20, -1}, GoToCase{"+0x7FFFFFFF", 0x7FFFFFFE, 0xFFFFFFFDLL},
                      GoToCase{"-99999999999", 5, 5 - 0x80000000LL},
                      // Without a sign: from the start, as before.
                      GoToCase{"0x10", 0x20, 0x10}, GoToCase{"16", 0x20, 16},
                      GoToCase{"+", 5, std::nullopt}, GoToCase{"-", 5, std::nullopt},
                      GoToCase{"+-5", 5, std::nullopt}, GoToCase{"--5", 5, std::nullopt},
                      GoToCase{"+ 5", 5, std::nullopt}, GoToCase{"+0x", 5, std::nullopt},
                      GoToCase{"+1F", 5, std::nullopt}),
    [](const auto& info) {
        // "+" and "-" both become '_': the index tells such cases apart.
        return caseName(std::to_string(info.index) + "_typed_" + info.param.typed);
    });
