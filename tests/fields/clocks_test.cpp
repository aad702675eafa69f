#include "fields/clocks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

// ---- list rules -------------------------------------------------------------------

TEST(ClockList, ItemsRunFrom85To300ByOneThenTo400ByFive)
{
    EXPECT_EQ(clockItemText(0), "85 Mhz");
    EXPECT_EQ(clockItemText(215), "300 Mhz");
    EXPECT_EQ(clockItemText(216), "305 Mhz");
    EXPECT_EQ(clockItemText(235), "400 Mhz");
    for (int i = 1; i < clockItemCount; ++i)
        EXPECT_EQ(clockFromIndex(i) - clockFromIndex(i - 1), i <= 215 ? 1 : 5) << i;
    // Every listed clock maps back to its own index.
    for (int i = 0; i < clockItemCount; ++i)
        EXPECT_EQ(indexFromClock(clockFromIndex(i)), i) << i;
}

struct StoredClockCase {
    int mhz;
    int index;
};
class IndexFromStoredClock : public ::testing::TestWithParam<StoredClockCase> {};
TEST_P(IndexFromStoredClock, RoundsToTheNearestStepAndIsNotLimited)
{
    EXPECT_EQ(indexFromClock(GetParam().mhz), GetParam().index);
}
INSTANTIATE_TEST_SUITE_P(Cases, IndexFromStoredClock,
                         ::testing::Values(StoredClockCase{85, 0}, StoredClockCase{300, 215},
                                           StoredClockCase{301, 215}, StoredClockCase{302, 215},
                                           StoredClockCase{303, 216}, StoredClockCase{304, 216},
                                           StoredClockCase{305, 216}, StoredClockCase{400, 235},
                                           StoredClockCase{401, 235}, StoredClockCase{402, 235},
                                           StoredClockCase{403, 236}, StoredClockCase{84, -1},
                                           StoredClockCase{0, -85}));

TEST(ClockList, DdrTextDoublesTheMemoryClock)
{
    EXPECT_EQ(ddrText(250), "(500 Mhz DDR)");
    EXPECT_EQ(ddrText(0), "(0 Mhz DDR)");
    EXPECT_EQ(ddrText(400), "(800 Mhz DDR)");
}

// ---- the PLL table --------------------------------------------------------------

TEST(MhzTable, HoldsAnEntryForExactlyTheListedClocks)
{
    int filled = 0;
    for (int mhz = pllTableFirstMhz; mhz <= pllTableLastMhz; ++mhz) {
        const bool listed = mhz <= 300 || mhz % 5 == 0;
        const std::string_view pll = pllSetting(mhz);
        EXPECT_EQ(!pll.empty(), listed) << mhz;
        if (!pll.empty()) {
            ++filled;
            EXPECT_EQ(pll.size(), 4u) << mhz;
            EXPECT_EQ(toHex(hexValue(pll), 4), pll) << mhz << ": upper-case hex digits";
        }
    }
    EXPECT_EQ(filled, clockItemCount);
    EXPECT_TRUE(pllSetting(84).empty());
    EXPECT_TRUE(pllSetting(401).empty());
}

TEST(MhzTable, EveryEntryDrivesTheSynthesizerWithinOnePercentOfItsClock)
{
    // f = 14.31818 MHz x (N+1) / (D+1) / P on the chip's clock synthesizer.
    for (int i = 0; i < clockItemCount; ++i) {
        const int mhz = clockFromIndex(i);
        const double f = pllFrequency(pllSetting(mhz));
        EXPECT_LT(std::abs(f - mhz) / mhz, 0.01) << mhz << " MHz: " << pllSetting(mhz) << " gives " << f;
    }
}

TEST(MhzTable, KnownEntries)
{
    EXPECT_EQ(pllSetting(85), "4662");
    EXPECT_EQ(pllSetting(192), "6A23");  // 6A22 would run the clock at 255 MHz
    EXPECT_EQ(pllSetting(200), "7C08");
    EXPECT_EQ(pllSetting(305), "3F02");
    EXPECT_EQ(pllSetting(400), "3701");
    // Some clocks share a setting.
    EXPECT_EQ(pllSetting(114), pllSetting(115));
    EXPECT_EQ(pllSetting(257), pllSetting(258));
    EXPECT_EQ(pllSetting(295), pllSetting(296));
}

TEST(MhzTable, SynthesizerRule)
{
    EXPECT_NEAR(pllFrequency("6A22"), 255.34, 0.01);
    EXPECT_NEAR(pllFrequency("6A23"), 191.51, 0.01);
    // Bit 7 of the second byte doubles the post divider.
    EXPECT_NEAR(pllFrequency("6AA3"), 191.51 / 2, 0.01);
}

// ---- reading and writing the fields ---------------------------------------------------

struct ReadClockCase {
    std::array<std::uint8_t, 2> bytes;
    int mhz;
    int index;
};
class ReadCoreClock : public ::testing::TestWithParam<ReadClockCase> {};
TEST_P(ReadCoreClock, StoredValueAndItsListIndex)
{
    const ByteStore image = BiosBuilder().at(coreClockPos, GetParam().bytes).store();
    const auto mhz = readClock(image, coreClockPos);
    ASSERT_TRUE(mhz.has_value());
    EXPECT_EQ(*mhz, GetParam().mhz);
    EXPECT_EQ(indexFromClock(*mhz), GetParam().index);
}
// Indexes outside 0..235 leave the list with no selection.
INSTANTIATE_TEST_SUITE_P(Cases, ReadCoreClock,
                         ::testing::Values(ReadClockCase{{0x2C, 0x01}, 300, 215},
                                           ReadClockCase{{0x31, 0x01}, 305, 216},
                                           ReadClockCase{{0x90, 0x01}, 400, 235},
                                           ReadClockCase{{0x92, 0x01}, 402, 235},
                                           ReadClockCase{{0x93, 0x01}, 403, 236},
                                           ReadClockCase{{0x54, 0x00}, 84, -1},
                                           ReadClockCase{{0x00, 0x00}, 0, -85},
                                           ReadClockCase{{0xFF, 0xFF}, 65535, 215 + 13047}));

TEST(ClockFields, ReadingTheMemoryClockTakesItsOwnBytes)
{
    const ByteStore image = BiosBuilder().at(memClockPos, {0xFA, 0x00}).store();
    EXPECT_EQ(readClock(image, memClockPos), 250);
    EXPECT_EQ(readClock(image, coreClockPos), 200);
}

struct WriteClockCase {
    Pos clockPos;
    int mhz;
    std::array<std::uint8_t, 5> bytes;  // PLL, untouched byte, clock
};
class WriteClock : public ::testing::TestWithParam<WriteClockCase> {};
TEST_P(WriteClock, WritesThePllSettingAndTheClockAndLeavesTheByteBetween)
{
    const WriteClockCase c = GetParam();
    const Bytes reference = BiosBuilder().at(static_cast<std::size_t>(c.clockPos - pllOffset + 2), {0x5A}).bytes();
    ByteStore image;
    image.assign(reference);
    writeClock(image, c.clockPos, indexFromClock(c.mhz));
    Bytes want = reference;
    std::copy(c.bytes.begin(), c.bytes.end(), want.begin() + (c.clockPos - pllOffset));
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), want);
}
INSTANTIATE_TEST_SUITE_P(Cases, WriteClock,
                         ::testing::Values(WriteClockCase{coreClockPos, 200, {0x7C, 0x08, 0x5A, 0xC8, 0x00}},
                                           WriteClockCase{memClockPos, 400, {0x37, 0x01, 0x5A, 0x90, 0x01}},
                                           WriteClockCase{coreClockPos, 305, {0x3F, 0x02, 0x5A, 0x31, 0x01}},
                                           WriteClockCase{memClockPos, 305, {0x3F, 0x02, 0x5A, 0x31, 0x01}},
                                           WriteClockCase{coreClockPos, 85, {0x46, 0x62, 0x5A, 0x55, 0x00}},
                                           WriteClockCase{memClockPos, 192, {0x6A, 0x23, 0x5A, 0xC0, 0x00}}));

TEST(ClockFields, WriteThenReadGivesTheClockForEveryItem)
{
    ByteStore image = BiosBuilder().store();
    for (int i = 0; i < clockItemCount; ++i) {
        writeClock(image, coreClockPos, i);
        ASSERT_EQ(readClock(image, coreClockPos), clockFromIndex(i)) << i;
        ASSERT_EQ(readHex(image, coreClockPos - pllOffset, 2), pllSetting(clockFromIndex(i))) << i;
    }
}

TEST(ClockFields, PickMarksTheChangedBytesAndPickingTheLoadedValueClearsThem)
{
    const Bytes reference = BiosBuilder().bytes();  // core clock 200 MHz
    ByteStore image;
    image.assign(reference);
    writeClock(image, coreClockPos, indexFromClock(400));
    refreshChangedMarks(image, reference);
    for (Pos p : {184, 185, 187, 188})
        EXPECT_TRUE(image.isByteChanged(p)) << p;
    EXPECT_FALSE(image.isByteChanged(186));
    writeClock(image, coreClockPos, indexFromClock(200));
    refreshChangedMarks(image, reference);
    EXPECT_FALSE(image.anyMarked());
}

TEST(ClockFields, ShortImageShowsNoClockAndRefusesPicksWithoutWriting)
{
    // 188 bytes: the core clock's high byte is missing; the memory clock is whole.
    ByteStore image = BiosBuilder(188).store();
    const Bytes before(image.bytes().begin(), image.bytes().end());
    EXPECT_FALSE(readClock(image, coreClockPos).has_value());
    EXPECT_FALSE(clockFieldInside(image, coreClockPos));
    EXPECT_THROW(writeClock(image, coreClockPos, 0), std::out_of_range);
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), before);
    EXPECT_TRUE(clockFieldInside(image, memClockPos));
    EXPECT_EQ(readClock(image, memClockPos), 305);

    ByteStore empty;
    EXPECT_FALSE(readClock(empty, memClockPos).has_value());
    EXPECT_THROW(writeClock(empty, memClockPos, 0), std::out_of_range);
    EXPECT_EQ(empty.byteCount(), 0);
}

TEST(ClockFields, IndexOutsideTheListIsRefusedWithoutWriting)
{
    ByteStore image = BiosBuilder().store();
    const Bytes before(image.bytes().begin(), image.bytes().end());
    EXPECT_THROW(writeClock(image, coreClockPos, -1), std::out_of_range);
    EXPECT_THROW(writeClock(image, coreClockPos, clockItemCount), std::out_of_range);
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), before);
}
