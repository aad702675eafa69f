// The main window's pure rules: where a save ends up, and where the hex window goes.

#include <gtest/gtest.h>

#include "image/savename.h"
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

INSTANTIATE_TEST_SUITE_P(Cases, SaveName,
                         ::testing::Values(SaveNameCase{"/bios/new", 2, "/bios/new.rom"},
                                           SaveNameCase{"/bios/new", 1, "/bios/new.bin"},
                                           SaveNameCase{"/bios/NEW.ROM", 1, "/bios/NEW.ROM"},
                                           SaveNameCase{"/bios/new.Bin", 2, "/bios/new.Bin"},
                                           SaveNameCase{"/roms.bin/new", 1, "/roms.bin/new"},
                                           SaveNameCase{"/roms.bin/new", 2, "/roms.bin/new"},
                                           SaveNameCase{"/bios/new.img", 1, "/bios/new.img.bin"},
                                           SaveNameCase{"/bios/a.romx", 1, "/bios/a.romx"},
                                           // Only A to Z are folded: a dotted I is not an I.
                                           SaveNameCase{"/bios/x.B\xC4\xB0N", 2, "/bios/x.B\xC4\xB0N.rom"}),
                         [](const auto& info) { return sorvane::test::caseName(std::string(info.param.typed) + "_" + std::to_string(info.param.entry)); });

struct PlacementCase {
    int mainLeft;
    int screenWidth;
    int newMainLeft;
    int hexLeft;
};

class HexPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HexPlacementTest, StandsBesideTheMainWindow)
{
    const auto& c = GetParam();
    const HexPlacement placed = placeHexWindow({c.mainLeft, 120, 495, 619}, c.screenWidth);
    EXPECT_EQ(placed.mainWindow.left, c.newMainLeft);
    EXPECT_EQ(placed.hexWindow.left, c.hexLeft);
    EXPECT_EQ(placed.hexWindow.top, 120);
    EXPECT_EQ(placed.hexWindow.width, 408);
    EXPECT_EQ(placed.hexWindow.height, 619);
}

INSTANTIATE_TEST_SUITE_P(Screens, HexPlacementTest,
                         ::testing::Values(PlacementCase{600, 1024, 121, 616},   // pushed left
                                           PlacementCase{600, 800, -103, 392},   // may go negative
                                           PlacementCase{100, 1280, 100, 595},   // fits as it is
                                           PlacementCase{377, 1280, 377, 872}),
                         [](const auto& info) { return sorvane::test::caseName("left" + std::to_string(info.param.mainLeft) + "_screen" + std::to_string(info.param.screenWidth)); }); // fits exactly
