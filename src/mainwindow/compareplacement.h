#pragma once
// Where the compare window goes: beside the main window on its left, at the same
// height and as tall; kept inside the usable area, where it covers the main
// window's left part when there is no room (placement.h).

#include "mainwindow/placement.h"

namespace sorvane {

inline constexpr int compareWindowWidth = 640;  // of its outer frame

constexpr Rect placeCompareWindow(Rect mainWindow, int width, Rect area)
{
    return fitInside({mainWindow.left - width, mainWindow.top, width, mainWindow.height}, area);
}

}  // namespace sorvane
