/*
 * Checks the table of known fields in a BIOS image and the lookups built on it. knownFields must
 * stay in ascending, non-overlapping order. fieldAt maps a position in an image of a given length
 * to the field covering it, and the image's last byte is taken as the checksum. fieldsIn lists the
 * fields a range touches, and describeField renders a field's bytes as the editor shows them, or
 * gives nothing when the field lies beyond the image. Images for the describe cases come from
 * BiosBuilder, filled at the field's position.
 */
#include "fields/fieldmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

namespace {

// The length defaults to 65536, the full image these tests use; "-" stands for no field, so cases
// compare as plain strings.
std::string nameAt(Pos pos, Pos length = 65536)
{
    const std::optional<KnownField> field = fieldAt(pos, length);
    return field ? fieldName(*field) : "-";
}

}  // namespace

TEST(FieldMap, FieldsNeitherOverlapNorLeaveTheirOrder)
{
    // Starting at 1 compares each entry with the one before: the previous end, pos + len, must not
    // pass the next start, which rules out both overlap and reordering; the streamed name marks
    // the failing entry.
    for (std::size_t i = 1; i < knownFields.size(); ++i)
        EXPECT_LE(knownFields[i - 1].pos + knownFields[i - 1].len, knownFields[i].pos) << knownFields[i].name;
}

struct FieldAtCase {
    Pos pos;
    const char* name;
};
class FieldAtPosition : public ::testing::TestWithParam<FieldAtCase> {};
TEST_P(FieldAtPosition, NamesTheFieldOrNone)
{
    EXPECT_EQ(nameAt(GetParam().pos), GetParam().name);
}
// Each field is probed at a byte inside it and, for several, at the byte just past it (5, 14, 146,
// 189, 369, 1346), which must name nothing; 65535 is the last byte of a 65536-byte image.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldAtPosition,
    ::testing::Values(FieldAtCase{2, "size byte"}, FieldAtCase{5, "-"}, FieldAtCase{13, "BIOS version"},
                      FieldAtCase{14, "-"}, FieldAtCase{75, "sub vendor ID"}, FieldAtCase{76, "sub system ID"},
                      FieldAtCase{87, "boot flags"}, FieldAtCase{145, "memory clock PLL"}, FieldAtCase{146, "-"},
                      FieldAtCase{148, "memory clock"}, FieldAtCase{184, "core clock PLL"},
                      FieldAtCase{188, "core clock"}, FieldAtCase{189, "-"}, FieldAtCase{368, "timings tRP/tRRD"},
                      FieldAtCase{369, "-"}, FieldAtCase{384, "timings tRAS"},
                      FieldAtCase{392, "timings tDPL/tCDLR"}, FieldAtCase{571, "sign-on text"},
                      FieldAtCase{572, "message color"}, FieldAtCase{750, "product"},
                      FieldAtCase{1345, "memory voltage"},
                      FieldAtCase{1346, "-"}, FieldAtCase{65535, "checksum"}),
    [](const auto& info) { return caseName("pos" + std::to_string(info.param.pos)); });

TEST(FieldMap, TheLastByteIsTheChecksumWhateverElseLiesThere)
{
    // With length 189 the last byte is 188, which lies inside core clock (187-188), yet it names
    // the checksum; 187 still names the clock; length 0 has no bytes, so position 0 names nothing.
    EXPECT_EQ(nameAt(188, 189), "checksum");
    EXPECT_EQ(nameAt(187, 189), "core clock");
    EXPECT_EQ(nameAt(0, 0), "-");
}

TEST(FieldMap, ARangeNamesEveryFieldItTouchesOnce)
{
    std::vector<std::string> names;
    // Bytes 184-188 touch core clock PLL (184-185), the unnamed byte 186 and core clock (187-188):
    // two fields, each listed once; 1000-1007 touch none.
    for (const KnownField& field : fieldsIn(184, 5, 65536))
        names.push_back(fieldName(field));
    EXPECT_THAT(names, ElementsAre("core clock PLL", "core clock"));
    EXPECT_TRUE(fieldsIn(1000, 8, 65536).empty());
}

struct DescribeCase {
    const char* name;
    Pos pos;
    Bytes bytes;
    const char* shown;
};
class DescribeField : public ::testing::TestWithParam<DescribeCase> {};
TEST_P(DescribeField, ShowsTheValueAsTheEditorDoes)
{
    const DescribeCase& c = GetParam();
    BiosBuilder builder;
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
        builder.at(static_cast<std::size_t>(c.pos) + i, {c.bytes[i]});
    const ByteStore image = builder.store();
    EXPECT_EQ(describeField(image, *fieldAt(c.pos, image.byteCount())), c.shown);
}
// Worked values: size byte 0x80 is 128 blocks of 512, 65536 bytes; clock bytes are low first, so
// 2C 01 is 0x012C, 300, and 93 01 is 403; 0x5A splits into nibbles 5 and 10; text stops at its
// zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeField,
    ::testing::Values(DescribeCase{"SizeByte", 2, {0x80}, "0x80 (65536 bytes)"},
                      DescribeCase{"VersionUpToItsZero", 6, {'1', '.', '0', '1', 0, 'x'}, "\"1.01\""},
                      DescribeCase{"CoreClock", 187, {0x2C, 0x01}, "300 Mhz"},
                      DescribeCase{"ClockNoItemStandsFor", 147, {0x93, 0x01}, "403 Mhz"},
                      DescribeCase{"Pll", 184, {0x6A, 0x22}, "6A22 (255.3 MHz)"},
                      DescribeCase{"TwoNibbles", 368, {0x5A}, "tRP 5, tRRD 10"},
                      DescribeCase{"WholeByte", 400, {0x41}, "tRC 65"},
                      DescribeCase{"KnownVoltage", 1342, {0x03, 0x83, 0x03, 0x83}, "Samsung"},
                      DescribeCase{"UnknownVoltage", 1342, {0x02, 0x82, 0x03, 0x83}, "02820383"},
                      DescribeCase{"SignOnBeforeItsZero", 512, {'H', 'i', 13, 10, 0, 'x'}, "\"Hi\r\n\""},
                      DescribeCase{"Checksum", 65535, {0x0A}, "0x0A"}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(FieldMap, FieldBeyondAShortImageHasNoValue)
{
    // The 188-byte image ends at byte 187, so core clock (187-188) has no value, while memory
    // clock (147-148) fits and shows the builder's default bytes.
    const ByteStore image = BiosBuilder(188).store();
    EXPECT_FALSE(describeField(image, *fieldAt(187, 65536)).has_value());
    EXPECT_EQ(describeField(image, *fieldAt(147, 65536)), "305 Mhz");
}
