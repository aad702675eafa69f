/*
 * Tests changedRanges, which compares two byte vectors and returns each run of differing positions
 * together with the field it lies in, if any; described turns each run into text so the
 * expectations stay short.
 */
#include "fields/imagediff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

namespace {

// "first-last name" for each range, "-" where no field is.
std::vector<std::string> described(const Bytes& a, const Bytes& b)
{
    std::vector<std::string> texts;
    for (const ChangedRange& r : changedRanges(a, b))
        texts.push_back(std::to_string(r.first) + "-" + std::to_string(r.last) + " " +
                        (r.field ? fieldName(*r.field) : "-"));
    return texts;
}

}  // namespace

TEST(ChangedRanges, EqualImagesHaveNone)
{
    EXPECT_TRUE(changedRanges(BiosBuilder().bytes(), BiosBuilder().bytes()).empty());
    EXPECT_TRUE(changedRanges(Bytes{}, Bytes{}).empty());
}

TEST(ChangedRanges, ARunIsCutWhereAFieldBeginsOrEnds)
{
    // 184..190 all differ: PLL, the untouched byte, the clock, two bytes after it.
    const Bytes a = BiosBuilder().bytes();
    Bytes b = a;
    // XOR with 0xFF changes every byte whatever it held; the run 184-190 is then cut at each field
    // border.
    for (std::size_t p = 184; p <= 190; ++p)
        b[p] ^= 0xFF;
    b[1000] ^= 1;
    b[1001] ^= 1;
    EXPECT_THAT(described(a, b), ElementsAre("184-185 core clock PLL", "186-186 -", "187-188 core clock",
                                             "189-190 -", "1000-1001 -"));
}

TEST(ChangedRanges, SeparateRunsInOneFieldStaySeparate)
{
    const Bytes a = BiosBuilder().bytes();
    Bytes b = a;
    // Byte 7 stays equal, so the two changes form two runs inside the same field.
    b[6] = 'X';
    b[8] = 'Y';
    EXPECT_THAT(described(a, b), ElementsAre("6-6 BIOS version", "8-8 BIOS version"));
}

TEST(ChangedRanges, TheChecksumCountsOnlyForEqualLengths)
{
    const Bytes a = BiosBuilder(1024).bytes();
    Bytes b = a;
    b.back() ^= 1;
    EXPECT_THAT(described(a, b), ElementsAre("1023-1023 checksum"));
    // With b one byte longer, byte 1023 is no longer the last byte of both, so no field names it,
    // and the extra byte at 1024 yields no run.
    b.push_back(0);
    EXPECT_THAT(described(a, b), ElementsAre("1023-1023 -"));
}
