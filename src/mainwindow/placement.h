#pragma once
// Where the hex window goes when it is shown: beside the main window, on its right,
// at the same height, with the main window pushed left when the pair would not fit.

namespace sorvane {

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int hexWindowWidth = 408;

struct HexPlacement {
    Rect mainWindow;
    Rect hexWindow;
};

// The main window's new left edge is not limited: it may become negative.
constexpr HexPlacement placeHexWindow(Rect mainWindow, int screenWidth)
{
    Rect hex{0, mainWindow.top, hexWindowWidth, mainWindow.height};
    if (screenWidth < mainWindow.left + mainWindow.width + hex.width)
        mainWindow.left = screenWidth - mainWindow.width - hex.width;
    hex.left = mainWindow.left + mainWindow.width;
    return {mainWindow, hex};
}

}  // namespace sorvane
