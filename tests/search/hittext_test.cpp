// The texts of the hit list.

#include <gtest/gtest.h>

#include <vector>

#include "search/hittext.h"

using namespace sorvane;

TEST(HitText, EntryIsEightDigitsAndPositionTextDropsTheLeadingZero)
{
    EXPECT_EQ(hitEntryText(300), "0000012C");
    EXPECT_EQ(hitPositionText(300), "000012C");
    EXPECT_EQ(hitEntryText(0), "00000000");
    EXPECT_EQ(hitPositionText(0), "0000000");
    EXPECT_EQ(hitPositionText(0x0FFFFFFF), "FFFFFFF");
    // From 256 MiB on the first digit is not 0: it stays, so the text still
    // means the hit (0x10000005, not 0x0000005).
    EXPECT_EQ(hitEntryText(0x10000005), "10000005");
    EXPECT_EQ(hitPositionText(0x10000005), "10000005");
}

TEST(HitText, ListIsPositionTextsEachFollowedByCrLf)
{
    EXPECT_EQ(hitListText(std::vector<Pos>{6, 300}), "0000006\r\n000012C\r\n");
    EXPECT_EQ(hitListText(std::vector<Pos>{}), "");
}

TEST(HitText, RepeatsAreTheLaterEntriesOfEqualPositions)
{
    EXPECT_EQ(repeatedHits(std::vector<Pos>{6, 300, 6, 7, 300, 6}),
              (std::vector<bool>{false, false, true, false, true, true}));
    EXPECT_EQ(repeatedHits(std::vector<Pos>{0x00000005, 0x10000005}), (std::vector<bool>{false, false}));
}

TEST(HitText, CountSaysHitOnlyForOne)
{
    EXPECT_EQ(hitCountText(0), "0 hits");
    EXPECT_EQ(hitCountText(1), "1 hit");
    EXPECT_EQ(hitCountText(3), "3 hits");
    EXPECT_EQ(hitCountText(524288), "524288 hits");
}
