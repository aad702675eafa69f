/*
 * Checks the clock fields: the list of selectable clocks, the mapping between list index and MHz,
 * the table of four-digit PLL settings, and how clocks and their settings are read from and
 * written into a ByteStore image. Each clock is stored as two bytes, low byte first, at its
 * position. Its PLL setting starts three bytes earlier, and the one byte between the two must
 * survive writes. writeClock takes a list index and writes both the clock and the table's setting
 * for it. An image too short for a field reads as empty and refuses writes.
 */
#include "fields/clocks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>
#include <stdexcept>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

// ---- list rules -------------------------------------------------------------------

TEST(ClockList, ItemsRunFrom85To300ByOneThenTo400ByFive)
{
    // The first item, index 0, is 85 MHz. There are 216 items in steps of one MHz (85..300,
    // indexes 0..215), followed by 20 items in steps of five, so index 216 is 305, 235 is 400 and
    // clockItemCount is 236.
    EXPECT_EQ(clockItemText(0), "85 Mhz");
    EXPECT_EQ(clockItemText(215), "300 Mhz");
    EXPECT_EQ(clockItemText(216), "305 Mhz");
    EXPECT_EQ(clockItemText(235), "400 Mhz");
    // The step is checked between neighbours; going from index 215 to 216 is 300 to 305, the first
    // step of five.
    for (int i = 1; i < clockItemCount; ++i)
        EXPECT_EQ(clockFromIndex(i) - clockFromIndex(i - 1), i <= 215 ? 1 : 5) << i;
    // Every listed clock maps back to its own index.
    for (int i = 0; i < clockItemCount; ++i)
        EXPECT_EQ(indexFromClock(clockFromIndex(i)), i) << i;
}

// A stored clock in MHz and the index indexFromClock must give for it, including values outside
// the list.
struct StoredClockCase {
    int mhz;
    int index;
};
class IndexFromStoredClock : public ::testing::TestWithParam<StoredClockCase> {};
TEST_P(IndexFromStoredClock, RoundsToTheNearestStepAndIsNotLimited)
{
    // Above 300 the index is 215 plus the distance over 300 in fives, rounded to nearest: 302 is
    // 0.4 of a step and stays at 215, while 303 is 0.6 and goes to 216. Below 85 the index is
    // simply mhz - 85, so 84 gives -1 and 0 gives -85; nothing clamps the result.
    EXPECT_EQ(indexFromClock(GetParam().mhz), GetParam().index);
}
// The cases sit on both sides of each rounding point and past both ends. 403 carries the five-MHz
// steps on to index 236, one past the list.
INSTANTIATE_TEST_SUITE_P(Cases, IndexFromStoredClock,
                         ::testing::Values(StoredClockCase{85, 0}, StoredClockCase{300, 215},
                                           StoredClockCase{301, 215}, StoredClockCase{302, 215},
                                           StoredClockCase{303, 216}, StoredClockCase{304, 216},
                                           StoredClockCase{305, 216}, StoredClockCase{400, 235},
                                           StoredClockCase{401, 235}, StoredClockCase{402, 235},
                                           StoredClockCase{403, 236}, StoredClockCase{84, -1},
                                           StoredClockCase{0, -85}),
                         [](const auto& info) { return caseName("mhz" + std::to_string(info.param.mhz)); });

TEST(ClockList, DdrTextDoublesTheMemoryClock)
{
    // The text shows twice the given value: 250 becomes 500, and zero is shown as 0 rather than
    // refused.
    EXPECT_EQ(ddrText(250), "(500 Mhz DDR)");
    EXPECT_EQ(ddrText(0), "(0 Mhz DDR)");
    EXPECT_EQ(ddrText(400), "(800 Mhz DDR)");
}

// ---- the PLL table --------------------------------------------------------------

TEST(MhzTable, HoldsAnEntryForExactlyTheListedClocks)
{
    // Every MHz between the table bounds is probed, so a stray entry between the five-MHz steps is
    // caught as well as a missing one.
    int filled = 0;
    for (int mhz = pllTableFirstMhz; mhz <= pllTableLastMhz; ++mhz) {
        // A clock is listed if it is any whole MHz up to 300, or a multiple of five above it,
        // matching the item steps.
        const bool listed = mhz <= 300 || mhz % 5 == 0;
        const std::string_view pll = pllSetting(mhz);
        EXPECT_EQ(!pll.empty(), listed) << mhz;
        if (!pll.empty()) {
            ++filled;
            EXPECT_EQ(pll.size(), 4u) << mhz;
            // Parsing the setting as hex and printing it back with four digits must give the same
            // text, which holds only for upper-case digits with no prefix.
            EXPECT_EQ(toHex(hexValue(pll), 4), pll) << mhz << ": upper-case hex digits";
        }
    }
    // There is one entry per item, so with exactly the listed clocks filled the count equals
    // clockItemCount.
    EXPECT_EQ(filled, clockItemCount);
    // Just outside the list at either end there is no setting.
    EXPECT_TRUE(pllSetting(84).empty());
    EXPECT_TRUE(pllSetting(401).empty());
}

// The table of PLL settings as written down for the card, row by row: the first
// clock of the row, the step between clocks, and the settings in order. Kept here
// as its own literal copy so that a typo in the product's table cannot pass.
struct WrittenRow {
    int firstMhz;
    // The step is 1 for the rows up to 300 and 5 for the last two; setting i stands for firstMhz +
    // i * step.
    int step;
    std::vector<std::string_view> settings;
};

// The rows hold ten settings each from 85 up, except the row at 295, which holds 295..300 so that
// 305 starts the five-MHz rows. That makes 216 + 20 settings, the same as clockItemCount.
const std::vector<WrittenRow> writtenTable{
    {85, 1, {"4662", "4762", "4862", "4962", "4A62", "6463", "4B62", "4C62", "4D62", "3A42"}},
    {95, 1, {"3B42", "6444", "3C42", "6644", "3D42", "3761", "5443", "2A41", "4042", "3923"}},
    {105, 1, {"2B41", "5843", "2C41", "4342", "3C23", "4442", "5C43", "2E41", "4642", "2F41"}},
    {115, 1, {"2F41", "4842", "3041", "6243", "3141", "4223", "4B42", "3241", "6643", "3341"}},
    {125, 1, {"6843", "4E42", "4F42", "6A43", "3541", "6C43", "3641", "5242", "3722", "4A23"}},
    {135, 1, {"7025", "2521", "7225", "4C23", "6024", "2621", "3A22", "6224", "3B22", "7825"}},
    {145, 1, {"5023", "3C22", "2821", "3D22", "5223", "2921", "5323", "5423", "3F22", "2A21"}},
    {155, 1, {"4022", "5623", "2B21", "4122", "5823", "4222", "2C21", "4322", "5A23", "5B23"}},
    {165, 1, {"2D21", "5C23", "4522", "2E21", "4622", "5E23", "4722", "2F21", "7824", "4822"}},
    {175, 1, {"3021", "7A24", "6223", "7B24", "3121", "7D24", "6423", "7E24", "6523", "4C22"}},
    {185, 1, {"6623", "3321", "6723", "6823", "4E22", "6923", "6A23", "6A22", "3521", "6B23"}},
    {195, 1, {"6C23", "5122", "3621", "5222", "6E23", "7C08", "1B01", "7E08", "5405", "3803"}},
    {205, 1, {"2A02", "4704", "1C01", "6506", "4804", "2B02", "3A03", "4904", "7607", "1D01"}},
    {215, 1, {"6806", "7807", "5A05", "3C03", "6A06", "7A07", "6B06", "1E01", "6C06", "2E02"}},
    {225, 1, {"3E03", "4E04", "6E06", "7E07", "1F01", "4F04", "7006", "5004", "7106", "3002"}},
    {235, 1, {"2001", "4103", "7306", "5204", "7406", "4203", "6405", "7506", "2101", "5404"}},
    {245, 1, {"7706", "5504", "4403", "3302", "5604", "2201", "4503", "5704", "3402", "4603"}},
    {255, 1, {"5804", "7C06", "2301", "2301", "7E06", "6C05", "4803", "3602", "5B04", "2401"}},
    {265, 1, {"4903", "5C04", "3702", "4A03", "5D04", "7005", "2501", "3802", "5E04", "7205"}},
    {275, 1, {"4C03", "4C03", "3902", "6004", "2601", "2601", "3A02", "4E03", "6204", "7605"}},
    {285, 1, {"3B02", "7705", "6304", "7805", "6404", "5003", "3C02", "6504", "2801", "7A05"}},
    {295, 1, {"3D02", "3D02", "5203", "6704", "7C05", "2901"}},
    {305, 5, {"3F02", "4002", "2B01", "4202", "4302", "4402", "2E01", "5E03", "4702", "3001"}},
    {355, 5, {"4902", "3101", "3201", "3301", "4E02", "3401", "3501", "5102", "3601", "3701"}},
};

TEST(MhzTable, EveryEntryIsTheWrittenOneExcept192)
{
    int checked = 0;
    for (const WrittenRow& row : writtenTable) {
        for (std::size_t i = 0; i < row.settings.size(); ++i) {
            // In a five-MHz row, i = 3 in the row at 305 gives 320 MHz.
            const int mhz = row.firstMhz + static_cast<int>(i) * row.step;
            // The one mend: 6A22 for 192 MHz runs the clock at 255 MHz; 6A23 gives 191.5.
            const std::string_view expected = mhz == 192 ? std::string_view("6A23") : row.settings[i];
            EXPECT_EQ(pllSetting(mhz), expected) << mhz << " MHz";
            ++checked;
        }
    }
    // Reaching clockItemCount shows the written rows hold one setting for each item.
    EXPECT_EQ(checked, clockItemCount);
}

// This check does not rely on the written copy. Each setting is run through the synthesizer
// formula and must land within 1% of its clock, so a well-formed but wrong entry, such as 6A22
// giving 255 MHz at 192, would show.
TEST(MhzTable, EveryEntryDrivesTheSynthesizerWithinOnePercentOfItsClock)
{
    // f = 14.31818 MHz x (N+1) / (D+1) / P on the chip's clock synthesizer.
    for (int i = 0; i < clockItemCount; ++i) {
        const int mhz = clockFromIndex(i);
        const double f = pllFrequency(pllSetting(mhz));
        // The error is relative, so 1% is 0.85 MHz at 85 and 4 MHz at 400.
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
    // Neighbouring clocks can share one setting because both lie within the tolerance of its
    // output, so the table does not map one-to-one.
    EXPECT_EQ(pllSetting(257), pllSetting(258));
    EXPECT_EQ(pllSetting(295), pllSetting(296));
}

TEST(MhzTable, SynthesizerRule)
{
    // These two settings differ only in the last digit. 6A23, the table's entry for 192, gives
    // 191.51 MHz; 6A22 gives 255.34 MHz.
    EXPECT_NEAR(pllFrequency("6A22"), 255.34, 0.01);
    EXPECT_NEAR(pllFrequency("6A23"), 191.51, 0.01);
    // Bit 7 of the second byte doubles the post divider.
    EXPECT_NEAR(pllFrequency("6AA3"), 191.51 / 2, 0.01);
}

// ---- reading and writing the fields ---------------------------------------------------

struct ReadClockCase {
    // The two stored clock bytes, low byte first: {0x2C, 0x01} is 0x012C = 300.
    std::array<std::uint8_t, 2> bytes;
    int mhz;
    int index;
};
class ReadCoreClock : public ::testing::TestWithParam<ReadClockCase> {};
TEST_P(ReadCoreClock, StoredValueAndItsListIndex)
{
    // Only the clock's two bytes are set; the rest of the image is the builder's.
    const ByteStore image = BiosBuilder().at(coreClockPos, GetParam().bytes).store();
    const auto mhz = readClock(image, coreClockPos);
    ASSERT_TRUE(mhz.has_value());
    EXPECT_EQ(*mhz, GetParam().mhz);
    // {0xFF, 0xFF} is 65535, which readClock returns unchanged. Its index, 215 + (65535 - 300) / 5
    // = 215 + 13047, lands far past the list.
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
                                           ReadClockCase{{0xFF, 0xFF}, 65535, 215 + 13047}),
                         [](const auto& info) { return caseName("mhz" + std::to_string(info.param.mhz)); });

TEST(ClockFields, ReadingTheMemoryClockTakesItsOwnBytes)
{
    // Writing 250 at the memory clock must not change what the core clock reads, which stays at
    // the builder's 200 MHz.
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
    // The reference holds 0x5A in the byte between the PLL setting and the clock, two past the
    // setting's start, so a write that touched it would show.
    const Bytes reference = BiosBuilder().at(static_cast<std::size_t>(c.clockPos - pllOffset + 2), {0x5A}).bytes();
    ByteStore image;
    image.assign(reference);
    // writeClock takes a list index, not MHz. The expected bytes are the table's setting in text
    // order, the untouched byte, then the clock low byte first; for 200 that is 7C 08, 5A, C8 00.
    writeClock(image, c.clockPos, indexFromClock(c.mhz));
    Bytes want = reference;
    // Every byte outside those five must still equal the reference.
    std::copy(c.bytes.begin(), c.bytes.end(), want.begin() + (c.clockPos - pllOffset));
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), want);
}
// Both clock positions use the same table; the 192 case checks that 6A23 is what gets written.
INSTANTIATE_TEST_SUITE_P(Cases, WriteClock,
                         ::testing::Values(WriteClockCase{coreClockPos, 200, {0x7C, 0x08, 0x5A, 0xC8, 0x00}},
                                           WriteClockCase{memClockPos, 400, {0x37, 0x01, 0x5A, 0x90, 0x01}},
                                           WriteClockCase{coreClockPos, 305, {0x3F, 0x02, 0x5A, 0x31, 0x01}},
                                           WriteClockCase{memClockPos, 305, {0x3F, 0x02, 0x5A, 0x31, 0x01}},
                                           WriteClockCase{coreClockPos, 85, {0x46, 0x62, 0x5A, 0x55, 0x00}},
                                           WriteClockCase{memClockPos, 192, {0x6A, 0x23, 0x5A, 0xC0, 0x00}}),
                         [](const auto& info) { return caseName((info.param.clockPos == coreClockPos ? "core" : "memory") + std::to_string(info.param.mhz)); });

// Every item round-trips: after each write the clock reads back as the item's MHz. The two PLL
// bytes, read as hex, give the table setting, so they are written in the setting's text order.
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
    // refreshChangedMarks compares the image with the reference byte by byte. Going from 200 to
    // 400 changes both PLL bytes (184-185) and both clock bytes (187-188), but not 186, the byte
    // between them.
    refreshChangedMarks(image, reference);
    for (Pos p : {184, 185, 187, 188})
        EXPECT_TRUE(image.isByteChanged(p)) << p;
    EXPECT_FALSE(image.isByteChanged(186));
    // Writing the loaded clock back restores the same five bytes, so after refreshing no mark
    // remains.
    writeClock(image, coreClockPos, indexFromClock(200));
    refreshChangedMarks(image, reference);
    EXPECT_FALSE(image.anyMarked());
}

// A field counts as inside the image only when both of its clock bytes are. A missing byte gives
// no value on read and an out_of_range on write, and the image is left unchanged.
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

    // An image with no bytes behaves the same for the memory clock, and the refused write does not
    // grow it.
    ByteStore empty;
    EXPECT_FALSE(readClock(empty, memClockPos).has_value());
    EXPECT_THROW(writeClock(empty, memClockPos, 0), std::out_of_range);
    EXPECT_EQ(empty.byteCount(), 0);
}

// Index -1 and index clockItemCount each lie one past an end of the list; both are refused before
// any byte changes.
TEST(ClockFields, IndexOutsideTheListIsRefusedWithoutWriting)
{
    ByteStore image = BiosBuilder().store();
    const Bytes before(image.bytes().begin(), image.bytes().end());
    EXPECT_THROW(writeClock(image, coreClockPos, -1), std::out_of_range);
    EXPECT_THROW(writeClock(image, coreClockPos, clockItemCount), std::out_of_range);
    EXPECT_EQ(Bytes(image.bytes().begin(), image.bytes().end()), before);
}

// Unlike indexFromClock, clockItemIndex gives no index for clocks between steps or past either
// end, so 301, 303 and 405 get none while 305 gets 216.
TEST(ClockFields, OnlyAListedClockHasAnItemIndex)
{
    EXPECT_EQ(clockItemIndex(85), 0);
    EXPECT_EQ(clockItemIndex(300), 215);
    EXPECT_EQ(clockItemIndex(305), 216);
    EXPECT_EQ(clockItemIndex(400), 235);
    for (int mhz : {0, 84, 301, 303, 401, 405})
        EXPECT_FALSE(clockItemIndex(mhz).has_value()) << mhz;
}

// The two PLL bytes are read as hex in image order. The builder's core clock holds 7C08 and its
// memory clock 3F02, the settings for 200 and 305 MHz.
TEST(ClockFields, ThePllSettingIsReadInImageOrder)
{
    const ByteStore image = BiosBuilder().store();
    EXPECT_EQ(readPllSetting(image, coreClockPos), "7C08");
    EXPECT_EQ(readPllSetting(image, memClockPos), "3F02");
    // A 185-byte image holds byte 184 but not 185, so the core clock's setting is incomplete and
    // reads as empty.
    EXPECT_FALSE(readPllSetting(BiosBuilder(185).store(), coreClockPos).has_value());
}
