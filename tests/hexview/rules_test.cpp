// Where the search and results windows go.

#include <gtest/gtest.h>

#include "hexview/searchplacement.h"

using namespace sorvane;

TEST(SearchPlacement, BelowTheHexWindowShiftedLeftByItsOwnWidth)
{
    const Rect placed = placeSearchWindow({600, 100, 408, 400}, 451, 100);
    EXPECT_EQ(placed.left, 149);
    EXPECT_EQ(placed.top, 500);
    EXPECT_EQ(placed.width, 451);
    EXPECT_EQ(placed.height, 100);
}

struct ResultsCase {
    int hexTop;
    int hexHeight;
    int screenHeight;
    int height;
};

class ResultsPlacement : public ::testing::TestWithParam<ResultsCase> {};

TEST_P(ResultsPlacement, BelowTheHexWindowDownToNearTheScreensBottom)
{
    const ResultsCase& c = GetParam();
    const Rect placed = placeResultsWindow({600, c.hexTop, 408, c.hexHeight}, c.screenHeight);
    EXPECT_EQ(placed.left, 600);
    EXPECT_EQ(placed.top, c.hexTop + c.hexHeight);
    EXPECT_EQ(placed.width, 408);
    EXPECT_EQ(placed.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, ResultsPlacement,
                         ::testing::Values(ResultsCase{100, 400, 768, 243},
                                           ResultsCase{100, 612, 768, 31},   // just above the least
                                           ResultsCase{100, 613, 768, 30},   // 30 left: the least
                                           ResultsCase{100, 700, 768, 30})); // below the screen's end
