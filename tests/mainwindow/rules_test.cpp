// The main window's pure rules: where a save ends up, where the hex window, the
// compare window and Check Image go, and how wide the columns of their lists are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/savename.h"
#include "mainwindow/columnwidths.h"
#include "mainwindow/placement.h"
#include "mainwindow/sideplacement.h"
#include "support/casename.h"

using namespace sorvane;

struct SaveNameCase {
    const char* typed;
    int entry;
    const char* saved;
};

class SaveName : public ::testing::TestWithParam<SaveNameCase> {};

TEST_P(SaveName, KeepsAKnownExtensionOrAppendsTheSelectedOne)
{
    EXPECT_EQ(saveFileName(GetParam().typed, GetParam().entry), GetParam().saved);
}

// Entries: 1 BIOS images, 2 the .bin filter, 3 the .rom filter, 4 all files.
INSTANTIATE_TEST_SUITE_P(Cases, SaveName,
                         ::testing::Values(SaveNameCase{"/bios/new", romFilterEntry, "/bios/new.rom"},
                                           SaveNameCase{"/bios/new", binFilterEntry, "/bios/new.bin"},
                                           // The first and the last entry add nothing.
                                           SaveNameCase{"/bios/new", biosImagesFilterEntry, "/bios/new"},
                                           SaveNameCase{"/bios/vbios.img", biosImagesFilterEntry, "/bios/vbios.img"},
                                           SaveNameCase{"/bios/new", allFilesFilterEntry, "/bios/new"},
                                           SaveNameCase{"/bios/dump.txt", allFilesFilterEntry, "/bios/dump.txt"},
                                           SaveNameCase{"/bios/NEW.ROM", binFilterEntry, "/bios/NEW.ROM"},
                                           SaveNameCase{"/bios/XG40.BIN", romFilterEntry, "/bios/XG40.BIN"},
                                           SaveNameCase{"/bios/new.Bin", romFilterEntry, "/bios/new.Bin"},
                                           SaveNameCase{"/roms.bin/new", binFilterEntry, "/roms.bin/new"},
                                           SaveNameCase{"/roms.bin/new", romFilterEntry, "/roms.bin/new"},
                                           SaveNameCase{"/bios/new.img", binFilterEntry, "/bios/new.img.bin"},
                                           SaveNameCase{"/bios/a.romx", binFilterEntry, "/bios/a.romx"},
                                           // Only A to Z are folded: a dotted I is not an I.
                                           SaveNameCase{"/bios/x.B\xC4\xB0N", romFilterEntry, "/bios/x.B\xC4\xB0N.rom"}),
                         [](const auto& info) { return sorvane::test::caseName(std::string(info.param.typed) + "_" + std::to_string(info.param.entry)); });

namespace sorvane {
bool operator==(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << "}"; }
}  // namespace sorvane

// Outer frames. The screen is 1280 x 1024 unless a case says otherwise.
struct PlacementCase {
    const char* name;
    Rect mainWindow;
    Margins hexFrame;
    Rect area;
    Rect newMainWindow;
    Rect hexWindow;
    int hexClientWidth = hexWindowWidth;
};

class HexPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HexPlacementTest, StandsBesideTheMainWindowInsideTheArea)
{
    const auto& c = GetParam();
    const HexPlacement placed = placeHexWindow(c.mainWindow, c.hexFrame, c.area, c.hexClientWidth);
    EXPECT_EQ(placed.mainWindow, c.newMainWindow);
    EXPECT_EQ(placed.hexWindow, c.hexWindow);
}

constexpr Rect screen{0, 0, 1280, 1024};
constexpr Rect wideScreen{0, 0, 1920, 1080};
constexpr Margins openbox{1, 22, 1, 1};
// The hex window's client width for a whole row of 32 bytes and of 16, in a usual font.
constexpr int rowOf32 = 993;
constexpr int rowOf16 = 545;

INSTANTIATE_TEST_SUITE_P(
    Screens, HexPlacementTest,
    ::testing::Values(
        PlacementCase{"fits", {100, 120, 495, 619}, {}, screen, {100, 120, 495, 619}, {595, 120, 408, 619}},
        PlacementCase{"fitsExactly", {377, 120, 495, 619}, {}, screen, {377, 120, 495, 619}, {872, 120, 408, 619}},
        PlacementCase{"pushedLeft", {600, 120, 495, 619}, {}, {0, 0, 1024, 768}, {121, 120, 495, 619},
                      {616, 120, 408, 619}},
        // The hex window's frame counts: its right border stays on the screen.
        PlacementCase{"pushedLeftByTheFrameToo", {600, 120, 497, 642}, openbox, screen, {373, 120, 497, 642},
                      {870, 120, 410, 642}},
        // Too narrow for both: the main window stops at the area's left edge, the hex window overlaps it.
        PlacementCase{"overlapsOnANarrowScreen", {600, 120, 495, 619}, {}, {0, 0, 800, 1024}, {0, 120, 495, 619},
                      {392, 120, 408, 619}},
        // Scale factor 2 on 1280 x 1024: 640 x 512 to place in; a main window above the screen comes down.
        PlacementCase{"scaleTwo", {72, -88, 497, 642}, openbox, {0, 0, 640, 512}, {0, 0, 497, 512},
                      {230, 0, 410, 512}},
        // A panel at the top and one at the left: the area starts below and right of them.
        PlacementCase{"panels", {10, 5, 495, 619}, {}, {40, 30, 1240, 994}, {40, 30, 495, 619},
                      {535, 30, 408, 619}},
        // A whole row shown at first: beside the centred main window on a wide screen;
        // on 1280 pixels the main window goes to the left edge and the hex window
        // covers its right part, as on any screen too narrow for the pair.
        PlacementCase{"wholeRowOf16", {710, 208, 499, 665}, openbox, wideScreen, {710, 208, 499, 665},
                      {1209, 208, rowOf16 + 2, 665}, rowOf16},
        PlacementCase{"wholeRowOf32OnAWideScreen", {710, 208, 499, 665}, openbox, wideScreen, {426, 208, 499, 665},
                      {925, 208, rowOf32 + 2, 665}, rowOf32},
        PlacementCase{"wholeRowOf32", {390, 180, 499, 665}, openbox, screen, {0, 180, 499, 665},
                      {285, 180, rowOf32 + 2, 665}, rowOf32},
        // Never wider than the area.
        PlacementCase{"wholeRowOnAScaledScreen", {72, 0, 497, 512}, openbox, {0, 0, 640, 512}, {0, 0, 497, 512},
                      {0, 0, 640, 512}, rowOf32}),
    [](const auto& info) { return std::string(info.param.name); });

// Widened to a whole row while shown: the main window stays where it is.
struct WidenCase {
    const char* name;
    Rect mainWindow;
    Rect area;
    int hexClientWidth;
    Rect hexWindow;
};

class HexWidenTest : public ::testing::TestWithParam<WidenCase> {};

TEST_P(HexWidenTest, BesideTheMainWindowThatStaysAndOverItWhereTheRoomEnds)
{
    const auto& c = GetParam();
    EXPECT_EQ(placeHexWindowBeside(c.mainWindow, openbox, c.area, c.hexClientWidth), c.hexWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HexWidenTest,
    ::testing::Values(WidenCase{"sixteenOnAWideScreen", {710, 208, 499, 665}, wideScreen, rowOf16,
                                {1209, 208, rowOf16 + 2, 665}},
                      WidenCase{"thirtyTwoOnAWideScreen", {710, 208, 499, 665}, wideScreen, rowOf32,
                                {925, 208, rowOf32 + 2, 665}},
                      WidenCase{"thirtyTwo", {371, 180, 499, 665}, screen, rowOf32, {285, 180, rowOf32 + 2, 665}},
                      // Back to the usual width: beside the main window again.
                      WidenCase{"backToUsual", {371, 180, 499, 665}, screen, hexWindowWidth, {870, 180, 410, 665}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MainCase {
    const char* name;
    int width;
    int height;
    Rect area;
    Rect placed;
};

class MainPlacementTest : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainPlacementTest, InTheMiddleOfTheAreaAndNoLargerThanIt)
{
    const auto& c = GetParam();
    EXPECT_EQ(placeMainWindow(c.width, c.height, c.area), c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MainPlacementTest,
    ::testing::Values(MainCase{"fits", 497, 642, screen, {391, 191, 497, 642}},
                      MainCase{"scaleTwo", 497, 642, {0, 0, 640, 512}, {71, 0, 497, 512}},
                      MainCase{"tooNarrowAndLow", 700, 642, {0, 24, 640, 488}, {0, 24, 640, 488}},
                      MainCase{"panelAtTheLeft", 497, 642, {40, 0, 1240, 1024}, {411, 191, 497, 642}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the compare window (usual width 640, least 320) and Check Image (760,
// 320) go, with the main window as the program places it (in the middle, or
// pushed left by the hex window) and as the user may have moved it. `hexWindow`
// is where the hex window stands or would stand.
struct SideCase {
    const char* name;
    Rect mainWindow;
    Rect hexWindow;
    SideWindowWidth width;
    Rect area;
    Rect placed;
};

class SidePlacementTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(SidePlacementTest, BesideTheMainWindowAndOverTheHexWindowBeforeTheMainWindow)
{
    const auto& c = GetParam();
    EXPECT_EQ(placeBesideMainWindow(c.mainWindow, c.hexWindow, c.width, c.area), c.placed);
}

constexpr Rect centredOnWide{710, 208, 499, 665};
constexpr Rect hexBesideCentredOnWide{1209, 208, 410, 665};
constexpr Rect centred{390, 180, 499, 665};
constexpr Rect hexBesideCentred{889, 180, 410, 665};

INSTANTIATE_TEST_SUITE_P(
    Screens, SidePlacementTest,
    ::testing::Values(
        // 1920 x 1080: left of the main window at the usual width.
        SideCase{"compareOnAWideScreen", centredOnWide, hexBesideCentredOnWide, compareWindowWidth, wideScreen,
                 {70, 208, 640, 665}},
        SideCase{"checkImageOnAWideScreen", centredOnWide, hexBesideCentredOnWide, checkImageWindowWidth, wideScreen,
                 {0, 208, 710, 665}},
        // 1280 x 1024: the room left of the main window, shown alone or pushed left by the hex window.
        SideCase{"compareBesideTheCentredMainWindow", centred, hexBesideCentred, compareWindowWidth, screen,
                 {0, 180, 390, 665}},
        SideCase{"checkImageBesideThePair", {371, 180, 499, 665}, {870, 180, 410, 665}, checkImageWindowWidth, screen,
                 {0, 180, 371, 665}},
        // Moved to the left edge: right of the hex window.
        SideCase{"rightOfTheHexWindow", {0, 180, 499, 665}, {499, 180, 410, 665}, compareWindowWidth, screen,
                 {909, 180, 371, 665}},
        // No side holds the least width: over the hex window, not over the main window.
        SideCase{"overTheHexWindow", {300, 180, 499, 665}, {799, 180, 410, 665}, compareWindowWidth, screen,
                 {799, 180, 481, 665}},
        // A screen too narrow even for that (scale factor 2): the least width at its right edge.
        SideCase{"tooNarrowForAnything", {0, 0, 497, 512}, {497, 0, 410, 512}, compareWindowWidth, {0, 0, 640, 512},
                 {320, 0, 320, 512}},
        // A panel at the left: the room starts right of it.
        SideCase{"panelAtTheLeft", {552, 160, 497, 642}, {1049, 160, 410, 642}, compareWindowWidth,
                 {40, 0, 1880, 1080}, {40, 160, 512, 642}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ColumnsCase {
    const char* name;
    std::vector<int> wanted;
    int available;
    std::vector<int> widths;
};

class ColumnWidthsTest : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(ColumnWidthsTest, AsWideAsTheContentOrTheWidestCutToOneWidth)
{
    const auto& c = GetParam();
    EXPECT_EQ(fitColumns(c.wanted, c.available), c.widths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnWidthsTest,
    ::testing::Values(ColumnsCase{"allFitTheLastTakesTheRest", {120, 90, 140, 140}, 600, {120, 90, 140, 250}},
                      ColumnsCase{"exactly", {120, 90, 140, 140}, 490, {120, 90, 140, 140}},
                      // The two value columns are cut to one width; the narrow ones keep theirs.
                      ColumnsCase{"theWidestAreCut", {120, 90, 300, 200}, 500, {120, 90, 145, 145}},
                      // Cut to below a narrower one's width: that one is cut too; the
                      // pixel an even split leaves goes to the first.
                      ColumnsCase{"cutBelowAnother", {120, 90, 300, 200}, 400, {104, 90, 103, 103}},
                      ColumnsCase{"oneWideColumn", {60, 400}, 300, {60, 240}},
                      ColumnsCase{"noRoomAtAll", {60, 400}, 0, {0, 0}},
                      ColumnsCase{"noColumns", {}, 300, {}}),
    [](const auto& info) { return std::string(info.param.name); });
