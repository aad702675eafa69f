/*
 * Checks the comparison of two images. compareImages builds one row per known field, then a
 * checksum row, then rows for differing byte ranges and for any tail only one image has, each with
 * display text for both sides. takeFromOther copies the chosen rows' values from the other image
 * into this one through the field rules. ImageComparison keeps the changed ranges current as bytes
 * are written. ComparisonWhileReading builds the same ranges piece by piece as the other image
 * arrives. Most cases start from two copies of the builder's image and change the other copy in
 * one place.
 */
#include "fields/comparison.h"

#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Fails the test on any message, so a take that should go through quietly cannot pass by showing
// an error instead.
class NoMessages : public Messages {
public:
    void show(const std::string& text) override { ADD_FAILURE() << "unexpected message: " << text; }
};

// Builds a store through load, the same way an opened image is set up.
ByteStore loaded(const Bytes& bytes)
{
    ByteStore store;
    store.load(bytes);
    return store;
}

// "name | position | this | other" for each row that differs; "--" where an image lacks the bytes.
std::vector<std::string> differing(const std::vector<ComparisonRow>& rows)
{
    std::vector<std::string> texts;
    // Rows that compare equal are left out, so an identical pair gives an empty list.
    for (const ComparisonRow& row : rows)
        if (row.differs)
            texts.push_back(row.name + " | " + rangeText(row.pos, row.pos + row.len - 1) + " | " +
                            row.thisValue.value_or("--") + " | " + row.otherValue.value_or("--"));
    return texts;
}

// One comparison case: how to change the other image, and the rows expected to differ, in order.
struct RowCase {
    std::string name;
    std::function<void(Bytes&)> changeOther;
    std::vector<std::string> rows;
};

// Writes the bytes from pos onward; at() throws rather than writing past the end.
void set(Bytes& bytes, Pos pos, std::initializer_list<std::uint8_t> data)
{
    for (std::uint8_t b : data)
        bytes.at(static_cast<std::size_t>(pos++)) = b;
}

// Each case changes one thing in the other image. Values are shown as the field pages show them,
// and a one-byte position shows no range.
const RowCase rowCases[] = {
    {"identical", [](Bytes&) {}, {}},
    {"clock and its PLL",
     [](Bytes& b) { set(b, coreClockPos - 3, {0x29, 0x01, 0x00, 0x2C, 0x01}); },
     {"core clock PLL | 184-185 | 7C08 (198.9 MHz) | 2901 (300.7 MHz)", "core clock | 187-188 | 200 Mhz | 300 Mhz"}},
    {"message color", [](Bytes& b) { set(b, msgColorPos, {2}); }, {"message color | 572 | 0 | Green"}},
    {"display time", [](Bytes& b) { set(b, dispTimePos, {25}); }, {"display time | 86 | 0 secs | 2.5 secs"}},
    {"boot flags", [](Bytes& b) { set(b, bootFlagsPos, {0x20}); },
     {"boot flags | 87 | 0x00 (messages off, soft TV off) | 0x20 (messages on, soft TV off)"}},
    {"TV mode", [](Bytes& b) { set(b, tvModePos, {5}); }, {"TV mode | 95 | NTSC | PAL-M"}},
    {"sub vendor ID", [](Bytes& b) { set(b, vendorIdPos, {0x34, 0x12}); }, {"sub vendor ID | 74-75 | 0x18CA | 0x1234"}},
    {"timing nibbles", [](Bytes& b) { set(b, timingPos1, {0x5A}); }, {"timings tRP/tRRD | 368 | tRP 0, tRRD 0 | tRP 5, tRRD 10"}},
    {"voltage", [](Bytes& b) { set(b, memVoltPos, {0x03, 0x83, 0x03, 0x83}); },
     {"memory voltage | 1342-1345 | Hynix | Samsung"}},
    {"sign-on text", [](Bytes& b) { set(b, signonPos, {'H', 'i', '\r', '\n', 'y', 'o', 0}); },
     {"sign-on text | 512-571 | \"\" | \"Hi\r\nyo\""}},
    {"version text", [](Bytes& b) { set(b, versionPos, {'2'}); }, {"BIOS version | 6-13 | \"1.00\" | \"2.00\""}},
    {"size byte", [](Bytes& b) { set(b, sizeBytePos, {0x40}); },
     {"size byte | 2 | 0x80 (65536 bytes) | 0x40 (32768 bytes)"}},
    {"checksum", [](Bytes& b) { b.back() ^= 0xFF; }, {}},  // filled in below: depends on the builder's sum
    {"raw ranges at the start, middle and end",
     [](Bytes& b) {
         set(b, 0, {0x55, 0xAA});
         set(b, 0x1234, {1, 2, 3});
         set(b, 65533, {9, 9});
     },
     {"bytes 0x0000-0x0001, 2 bytes | 0-1 | 00 00 | 55 AA", "bytes 0x1234-0x1236, 3 bytes | 4660-4662 | "
      "6F 76 7D | 01 02 03",
      "bytes 0xFFFD-0xFFFE, 2 bytes | 65533-65534 | EE F5 | 09 09"}},
    {"a long range shows its first 16 bytes",
     [](Bytes& b) { std::fill(b.begin() + 0x3000, b.begin() + 0x3020, 0xEE); },
     {"bytes 0x3000-0x301F, 32 bytes | 12288-12319 | 03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C ... (32 bytes) | "
      "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE ... (32 bytes)"}},
    {"the other image longer", [](Bytes& b) { b.insert(b.end(), {1, 2, 3}); },
     {"bytes 0x10000-0x10002, 3 bytes, only in the other image | 65536-65538 | -- | 01 02 03"}},
    {"the other image shorter", [](Bytes& b) { b.resize(65534); },
     {"bytes 0xFFFE-0xFFFF, 2 bytes, only in this image | 65534-65535 | F5 " + toHex(BiosBuilder().bytes().back(), 2) +
      " | --"}},
};

// Lets gtest print a case by its name instead of trying to print its std::function member.
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class ComparisonRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(ComparisonRows, EveryKindOfRowWithValuesAsThePagesShowThem)
{
    const Bytes mine = BiosBuilder().bytes();
    Bytes theirs = mine;
    GetParam().changeOther(theirs);
    std::vector<std::string> expected = GetParam().rows;
    // The checksum row's values depend on the builder's last byte, so they are worked out here;
    // flipping all its bits with ^ 0xFF makes it differ whatever its value.
    if (GetParam().name == "checksum")
        expected = {"checksum | 65535 | 0x" + toHex(mine.back(), 2) + " | 0x" + toHex(theirs.back(), 2)};
    // Each image is loaded into its own store, and differing turns the rows into the texts being
    // compared.
    EXPECT_THAT(differing(compareImages(loaded(mine), loaded(theirs))), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ComparisonRows, ::testing::ValuesIn(rowCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(ComparisonRows, EveryKnownFieldIsListedThenTheRanges)
{
    const Bytes mine = BiosBuilder().bytes();
    Bytes theirs = mine;
    // Byte 3000 lies outside the known fields, so it adds one range row, named by its hex position
    // 0x0BB8.
    theirs[3000] = 1;
    const std::vector<ComparisonRow> rows = compareImages(loaded(mine), loaded(theirs));
    ASSERT_EQ(rows.size(), knownFields.size() + 2);  // the checksum and one range
    EXPECT_EQ(rows.front().name, "size byte");
    // The known fields come first, in knownFields order and starting with the size byte; the
    // checksum follows, then the ranges.
    EXPECT_EQ(rows[knownFields.size()].name, "checksum");
    EXPECT_EQ(rows.back().name, "byte 0x0BB8");
    // A differing range outside the fields counts as an other range, not as a field.
    EXPECT_EQ(comparisonSummary(rows), "1 other range differs");
}

TEST(ComparisonRows, AnEmptyImageHasNoValues)
{
    // The empty side has no value for any field. The other side shows its size byte as 0x02 for a
    // 1024-byte image, and the whole other image becomes one tail range.
    const std::vector<ComparisonRow> rows = compareImages(ByteStore(), loaded(BiosBuilder(1024).bytes()));
    EXPECT_EQ(rows.front().thisValue, std::nullopt);
    EXPECT_EQ(rows.front().otherValue, "0x02 (1024 bytes)");
    EXPECT_EQ(rows.back().name, "bytes 0x0000-0x03FF, 1024 bytes, only in the other image");
    EXPECT_TRUE(rows.back().differs);
    // Two empty images compare as identical.
    EXPECT_THAT(differing(compareImages(ByteStore(), ByteStore())), IsEmpty());
}

TEST(ComparisonSummary, CountsFieldsAndOtherRanges)
{
    // Builds one default row, which the summary must not count, followed by the given numbers of
    // differing Field rows and other rows.
    const auto summary = [](int fields, int others) {
        std::vector<ComparisonRow> rows(1);  // one equal row
        for (int i = 0; i < fields; ++i)
            rows.push_back({RowKind::Field, "f", 0, 1, "", "", true, std::nullopt});
        for (int i = 0; i < others; ++i)
            rows.push_back({i == 0 ? RowKind::Tail : RowKind::Bytes, "b", 0, 1, "", "", true, std::nullopt});
        return comparisonSummary(rows);
    };
    // The counts decide the singular or plural form and the joining word: "1 field differs", "4
    // fields and 2 other ranges differ".
    EXPECT_EQ(summary(0, 0), "The images are identical");
    EXPECT_EQ(summary(1, 0), "1 field differs");
    EXPECT_EQ(summary(0, 1), "1 other range differs");
    EXPECT_EQ(summary(1, 1), "1 field and 1 other range differ");
    EXPECT_EQ(summary(4, 2), "4 fields and 2 other ranges differ");
}

// ---- taking values across ------------------------------------------------------

struct TakeCase {
    std::string name;
    std::function<void(Bytes&)> changeOther;
    std::string row;                                     // the row taken
    std::function<void(Bytes& expected, const Bytes& other)> expect;  // the bytes this image gets
};

// Each case changes the other image, picks the row to take by its name, and builds the bytes this
// image must end with.
const TakeCase takeCases[] = {
    {"a clock writes its PLL from the table",
     [](Bytes& b) { set(b, coreClockPos - 3, {0x11, 0x11, 0x00, 0x2C, 0x01}); },  // 300 MHz, an odd PLL
     "core clock", [](Bytes& e, const Bytes&) { set(e, coreClockPos - 3, {0x29, 0x01, 0x00, 0x2C, 0x01}); }},
    {"a clock no item stands for is taken as it is",
     [](Bytes& b) { set(b, coreClockPos, {0x2F, 0x01}); },  // 303 MHz
     "core clock", [](Bytes& e, const Bytes&) { set(e, coreClockPos, {0x2F, 0x01}); }},
    {"a PLL setting byte for byte", [](Bytes& b) { set(b, memClockPos - 3, {0x12, 0x34}); }, "memory clock PLL",
     [](Bytes& e, const Bytes&) { set(e, memClockPos - 3, {0x12, 0x34}); }},
    {"the boot flags only their two bits", [](Bytes& b) { set(b, bootFlagsPos, {0x26}); }, "boot flags",
     [](Bytes& e, const Bytes&) { set(e, bootFlagsPos, {0x22}); }},
    {"a sub ID both bytes", [](Bytes& b) { set(b, subsysIdPos, {0x00, 0x12}); }, "sub system ID",
     [](Bytes& e, const Bytes&) { set(e, subsysIdPos, {0x00, 0x12}); }},
    {"timings", [](Bytes& b) { set(b, timingPos1, {0x5A}); }, "timings tRP/tRRD",
     [](Bytes& e, const Bytes&) { set(e, timingPos1, {0x5A}); }},
    {"message color", [](Bytes& b) { set(b, msgColorPos, {9}); }, "message color",
     [](Bytes& e, const Bytes&) { set(e, msgColorPos, {9}); }},
    {"a colour not in the list byte for byte", [](Bytes& b) { set(b, msgColorPos, {17}); }, "message color",
     [](Bytes& e, const Bytes&) { set(e, msgColorPos, {17}); }},
    {"display time", [](Bytes& b) { set(b, dispTimePos, {25}); }, "display time",
     [](Bytes& e, const Bytes&) { set(e, dispTimePos, {25}); }},
    {"TV mode", [](Bytes& b) { set(b, tvModePos, {9}); }, "TV mode", [](Bytes& e, const Bytes&) { set(e, tvModePos, {9}); }},
    {"voltage", [](Bytes& b) { set(b, memVoltPos, {0x03, 0x83, 0x03, 0x83}); }, "memory voltage",
     [](Bytes& e, const Bytes&) { set(e, memVoltPos, {0x03, 0x83, 0x03, 0x83}); }},
    {"a voltage pattern of neither kind byte for byte", [](Bytes& b) { set(b, memVoltPos, {0x01}); }, "memory voltage",
     [](Bytes& e, const Bytes&) { set(e, memVoltPos, {0x01}); }},
    {"sign-on text", [](Bytes& b) { set(b, signonPos, {'H', 'i', 0}); }, "sign-on text",
     [](Bytes& e, const Bytes&) { set(e, signonPos, {'H', 'i', 0}); }},
    {"a raw range", [](Bytes& b) { set(b, 0x1234, {1, 2, 3}); }, "bytes 0x1234-0x1236, 3 bytes",
     [](Bytes& e, const Bytes&) { set(e, 0x1234, {1, 2, 3}); }},
    {"a longer tail is appended", [](Bytes& b) { b.insert(b.end(), {7, 8}); },
     "bytes 0x10000-0x10001, 2 bytes, only in the other image", [](Bytes& e, const Bytes&) { e.insert(e.end(), {7, 8}); }},
    {"a tail only this image has is cut", [](Bytes& b) { b.resize(60000); },
     "bytes 0xEA60-0xFFFF, 5536 bytes, only in this image", [](Bytes& e, const Bytes&) { e.resize(60000); }},
};

void PrintTo(const TakeCase& c, std::ostream* out) { *out << c.name; }

class TakeFromOther : public ::testing::TestWithParam<TakeCase> {};

// A clock that is a list item is taken with the table's PLL, not the other image's: 300 MHz gets
// 29 01 although the other has 11 11. A clock with no item, such as 303, is copied alone. Boot
// flags take only two bits, so 0x26 arrives as 0x22. Values no list holds, such as colour 17 or an
// unknown voltage pattern, are copied byte for byte.
TEST_P(TakeFromOther, WritesThroughTheFieldRules)
{
    const Bytes mine = BiosBuilder().bytes();
    Bytes theirs = mine;
    GetParam().changeOther(theirs);
    ByteStore image = loaded(mine);
    const ByteStore other = loaded(theirs);
    const std::vector<ComparisonRow> rows = compareImages(image, other);
    // Rows are picked by the same name text the comparison shows, so a renamed row fails the
    // ASSERT instead of silently taking nothing.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ComparisonRow& r) { return r.name == GetParam().row; });
    ASSERT_NE(row, rows.end());
    NoMessages messages;
    // Passes a span holding just the one found row.
    takeFromOther(image, other, std::span(&*row, 1), messages);
    Bytes expected = mine;
    // The expected image is this image with only the case's bytes changed, so any write beyond
    // them fails the comparison.
    GetParam().expect(expected, theirs);
    const std::span<const std::uint8_t> now = image.bytes();
    EXPECT_EQ(Bytes(now.begin(), now.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TakeFromOther, ::testing::ValuesIn(takeCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(TakeFromOther, SeveralRowsAtOnceLeaveOnlyTheOthers)
{
    const Bytes mine = BiosBuilder().bytes();
    Bytes theirs = mine;
    set(theirs, msgColorPos, {2});
    set(theirs, dispTimePos, {25});
    set(theirs, 0x2000, {1});
    // The other image also grows by one byte, so there is a tail row to take as well.
    theirs.push_back(5);
    ByteStore image = loaded(mine);
    const ByteStore other = loaded(theirs);
    std::vector<ComparisonRow> taken;
    // Every differing row except display time is taken; afterwards only that row may still differ,
    // and the tail no longer does.
    for (const ComparisonRow& row : compareImages(image, other))
        if (row.differs && row.name != "display time")
            taken.push_back(row);
    NoMessages messages;
    takeFromOther(image, other, taken, messages);
    EXPECT_THAT(differing(compareImages(image, other)), ElementsAre("display time | 86 | 0 secs | 2.5 secs"));
}

// ---- following edits -----------------------------------------------------------

TEST(ImageComparison, FollowingWrittenBytesGivesTheWholeComparison)
{
    const Bytes theirs = BiosBuilder(8192).bytes();
    Bytes start = theirs;
    // The images start out with one differing byte, at 100.
    start[100] ^= 1;
    ByteStore image = loaded(start);
    const ByteStore other = loaded(theirs);
    // The comparison is built once and then told about each write through follow. After every edit
    // its ranges must equal changedRanges computed from scratch.
    ImageComparison comparison(image, other);
    // A fixed seed keeps the 400 edits the same on every run.
    std::mt19937 random(7);
    for (int edit = 0; edit < 400; ++edit) {
        // Runs next to each other, across field edges, and bytes put back.
        const Pos pos = static_cast<Pos>(random() % 8190);
        const Pos len = 1 + static_cast<Pos>(random() % 3);
        for (Pos p = pos; p < pos + len; ++p)
            image.writeByte(p, random() % 2 ? other.readByte(p) : static_cast<std::uint8_t>(random()));
        comparison.follow({pos, len});
        ASSERT_EQ(comparison.ranges(), changedRanges(image.bytes(), other.bytes())) << "after edit " << edit;
    }
    image.insertBytes(10, std::vector<std::uint8_t>{1});  // a change of length compares everything
    // follow is told only about the insert position; because the length changed, the result must
    // still equal the full comparison.
    comparison.follow({10, 1});
    EXPECT_EQ(comparison.ranges(), changedRanges(image.bytes(), other.bytes()));
}

// Compared piece by piece as the other image is read, the ranges are those of a
// comparison of the whole images: runs across pieces and fields, the checksum
// byte, other lengths, a size not known while reading, this image's gap.
TEST(ComparisonWhileReading, GivesTheRangesOfTheWholeImages)
{
    const Bytes mine = BiosBuilder(8192).bytes();
    Bytes theirs = mine;
    // The other image differs at both ends, including the checksum byte 8191, next to the core
    // clock, and across 4094-4097, so runs cross both piece edges and field edges.
    for (const Pos p : {0, 1, coreClockPos - 4, coreClockPos - 3, coreClockPos, 4094, 4095, 4096, 4097, 8190, 8191})
        theirs[static_cast<std::size_t>(p)] ^= 0x5A;
    struct Case {
        std::string name;
        std::size_t otherLength;
        std::size_t pieceSize;
        bool sizeKnown;
        bool gap;  // this image's bytes on both sides of its gap
    };
    // Pieces of 4095 put a piece edge inside the 4094-4097 run. A length of -1 tells add that the
    // final size is unknown. The shorter other stops at 5000, and the longer one adds seven 0x77
    // bytes.
    const Case cases[] = {
        {"whole", 8192, 8192, true, false},       {"pieces of one byte", 8192, 1, true, false},
        {"pieces of 4095", 8192, 4095, true, true}, {"size not known", 8192, 1000, false, false},
        {"other shorter", 5000, 333, true, false},  {"other longer", 8192 + 7, 4096, true, true},
    };
    for (const Case& c : cases) {
        ByteStore image = loaded(mine);
        if (c.gap) {
            // Inserting and then removing one byte at 3000 leaves the bytes as they were, in a
            // store with a gap there, so reading across the gap is exercised.
            image.insertBytes(3000, Bytes{1});
            image.removeBytes(3000, 1);
        }
        // Copies at most the other's length from theirs, then pads with 0x77 when the other is
        // longer.
        Bytes other(theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(std::min(c.otherLength, theirs.size())));
        other.resize(c.otherLength, 0x77);
        ComparisonWhileReading comparing(image);
        for (std::size_t at = 0; at < other.size(); at += c.pieceSize) {
            const std::size_t n = std::min(c.pieceSize, other.size() - at);
            // Each piece is passed with its offset and with the total length, or -1 when that is
            // not known.
            comparing.add(at, std::span(other).subspan(at, n), c.sizeKnown ? static_cast<std::int64_t>(other.size()) : -1);
        }
        // finish gets the whole other image and must yield the same ranges as changedRanges over
        // the two whole images.
        const std::vector<ChangedRange> ranges = comparing.finish(other);
        EXPECT_EQ(ranges, changedRanges(mine, other)) << c.name;
        // With equal lengths the last range is the checksum byte, which has a field; with other
        // lengths it is the tail, which has none.
        EXPECT_EQ(ranges.back().field == std::nullopt, c.otherLength != 8192) << c.name;  // the checksum byte
    }
}

TEST(ImageComparison, StepsFromDifferenceToDifference)
{
    const Bytes theirs = BiosBuilder(4096).bytes();
    Bytes mine = theirs;
    // The differences are a run at 3000-3001, a byte at 3500, and a one-byte tail at 4096 that
    // only this image has.
    mine[3000] ^= 1;
    mine[3001] ^= 1;
    mine[3500] ^= 1;
    mine.push_back(1);  // the tail is a difference too
    ByteStore image = loaded(mine);
    const ByteStore other = loaded(theirs);
    const ImageComparison comparison(image, other);
    // nextDifference gives the start of the first run after pos. From 3000 it skips 3001, which is
    // in the same run, and goes to 3500.
    EXPECT_EQ(comparison.nextDifference(0), 3000);
    EXPECT_EQ(comparison.nextDifference(3000), 3500);
    EXPECT_EQ(comparison.nextDifference(3500), 4096);
    EXPECT_EQ(comparison.nextDifference(4096), std::nullopt);
    // previousDifference gives the start of the nearest earlier run. From 3001, inside a run, that
    // is the run's own start, 3000; before 3000 there is none.
    EXPECT_EQ(comparison.previousDifference(4096), 3500);
    EXPECT_EQ(comparison.previousDifference(3001), 3000);
    EXPECT_EQ(comparison.previousDifference(3000), std::nullopt);
    EXPECT_TRUE(comparison.differsAt(3001));
    EXPECT_FALSE(comparison.differsAt(3002));
    EXPECT_TRUE(comparison.differsAt(4096));
    // Past the end of the other image there is no other byte, although differsAt is true there.
    EXPECT_EQ(comparison.otherByte(3000), theirs[3000]);
    EXPECT_EQ(comparison.otherByte(4096), std::nullopt);
}

}  // namespace
