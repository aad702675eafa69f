// The main window's pure rules: where a save ends up, and where the hex window goes.

#include <gtest/gtest.h>

#include "image/savename.h"
#include "mainwindow/compareplacement.h"
#include "mainwindow/placement.h"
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
};

class HexPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HexPlacementTest, StandsBesideTheMainWindowInsideTheArea)
{
    const auto& c = GetParam();
    const HexPlacement placed = placeHexWindow(c.mainWindow, c.hexFrame, c.area);
    EXPECT_EQ(placed.mainWindow, c.newMainWindow);
    EXPECT_EQ(placed.hexWindow, c.hexWindow);
}

constexpr Rect screen{0, 0, 1280, 1024};
constexpr Margins openbox{1, 22, 1, 1};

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
                      {535, 30, 408, 619}}),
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

struct CompareCase {
    const char* name;
    Rect mainWindow;
    Rect area;
    Rect placed;
};

class ComparePlacementTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ComparePlacementTest, LeftOfTheMainWindowAsWideAsTheRoomAllows)
{
    const auto& c = GetParam();
    EXPECT_EQ(placeCompareWindow(c.mainWindow, c.area), c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ComparePlacementTest,
    ::testing::Values(
        CompareCase{"roomForAll", {700, 120, 497, 642}, {0, 0, 1920, 1080}, {60, 120, 640, 642}},
        // The main and hex windows in the middle of 1600 pixels: 552 to the left.
        CompareCase{"narrowerBesideIt", {552, 160, 497, 642}, {0, 0, 1600, 1000}, {0, 160, 552, 642}},
        CompareCase{"panelAtTheLeft", {552, 160, 497, 642}, {40, 0, 1560, 1000}, {40, 160, 512, 642}},
        // Less room than the least width: it covers the main window's left part.
        CompareCase{"overlapsWhenNoRoom", {300, 120, 497, 642}, screen, {0, 120, 440, 642}}),
    [](const auto& info) { return std::string(info.param.name); });

