// Where the search and results windows go.

#include <gtest/gtest.h>

#include "hexview/rowwidth.h"
#include "hexview/searchplacement.h"

using namespace sorvane;

namespace {
// A 1280 x 1024 screen, given as left, top, width and height.
constexpr Rect screen{0, 0, 1280, 1024};
}  // namespace

struct SearchCase {
    const char* name;
    Rect hexWindow;
    Rect area;
    int left;
    int top;
};

class SearchPlacement : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchPlacement, BelowTheHexWindowShiftedLeftByItsOwnWidthInsideTheArea)
{
    const SearchCase& c = GetParam();
    // The search window is 451 by 100. Worked "below": left 600 - 451 = 149, top 100 + 400 = 500.
    // At the left edge, 200 - 451 is held at 0. A hex window ending at 1000 would push the bottom
    // to 1100, so the top rises to 1024 - 100 = 924, or to 994 - 100 = 894 over the shorter area.
    const Rect placed = placeSearchWindow(c.hexWindow, 451, 100, c.area);
    EXPECT_EQ(placed.left, c.left);
    EXPECT_EQ(placed.top, c.top);
    EXPECT_EQ(placed.width, 451);
    EXPECT_EQ(placed.height, 100);
}

INSTANTIATE_TEST_SUITE_P(Screens, SearchPlacement,
                         ::testing::Values(SearchCase{"below", {600, 100, 408, 400}, screen, 149, 500},
                                           SearchCase{"hexAtTheLeftEdge", {200, 100, 408, 400}, screen, 0, 500},
                                           // A hex window down to the bottom: the search window covers its lower part.
                                           SearchCase{"hexDownToTheBottom", {600, 100, 408, 900}, screen, 149, 924},
                                           SearchCase{"panelAtTheBottom", {600, 100, 408, 900}, {0, 0, 1280, 994},
                                                      149, 894}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResultsCase {
    int hexTop;
    int hexHeight;
    int areaHeight;
    int top;
    int height;
};

class ResultsPlacement : public ::testing::TestWithParam<ResultsCase> {};

TEST_P(ResultsPlacement, BelowTheHexWindowDownToNearTheAreasBottom)
{
    const ResultsCase& c = GetParam();
    // Left and width follow the hex window. Worked first case: top 100 + 400 = 500, height 768 -
    // 500 - 25 = 243. The height never drops under 30, and when even 30 would overflow, as a top
    // of 800 does, the top rises to 768 - 30 = 738.
    const Rect placed = placeResultsWindow({600, c.hexTop, 408, c.hexHeight}, {0, 0, 1280, c.areaHeight});
    EXPECT_EQ(placed.left, 600);
    EXPECT_EQ(placed.top, c.top);
    EXPECT_EQ(placed.width, 408);
    EXPECT_EQ(placed.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, ResultsPlacement,
                         ::testing::Values(ResultsCase{100, 400, 768, 500, 243},
                                           ResultsCase{100, 612, 768, 712, 31},   // just above the least
                                           ResultsCase{100, 613, 768, 713, 30},   // 30 left: the least
                                           ResultsCase{100, 700, 768, 738, 30})); // kept inside the area

struct RowChoiceCase {
    int stored;
    int width;
    int bytesPerRow;
};
class BytesPerRowChoice : public ::testing::TestWithParam<RowChoiceCase> {};
TEST_P(BytesPerRowChoice, AutoFollowsTheWidthAFixedCountDoesNot)
{
    const RowChoiceCase& c = GetParam();
    // Stored 0, and values such as 7, -16 and 64, give Auto, which picks 8 at 400 pixels and 10 at
    // 450. Stored 8, 16 and 32 keep that count at any width.
    EXPECT_EQ(bytesPerRowFor(bytesPerRowChoice(c.stored), c.width), c.bytesPerRow);
}
INSTANTIATE_TEST_SUITE_P(Cases, BytesPerRowChoice,
                         ::testing::Values(RowChoiceCase{0, 400, 8}, RowChoiceCase{0, 450, 10},
                                           RowChoiceCase{8, 1000, 8}, RowChoiceCase{16, 400, 16},
                                           RowChoiceCase{32, 150, 32},
                                           // Not a choice: Auto.
                                           RowChoiceCase{7, 450, 10}, RowChoiceCase{-16, 450, 10},
                                           RowChoiceCase{64, 400, 8}),
                         [](const auto& info) {
                             // The case index keeps the names distinct where widths repeat.
                             return "stored_" + std::to_string(info.index) + "_width_" +
                                    std::to_string(info.param.width);
                         });
