#pragma once
// Where the compare window goes: beside the main window on its left, at the same
// height and as tall, as wide as the room there allows between its least and its
// usual width; kept inside the usable area, where it covers the main window's left
// part when even the least width does not fit (placement.h).

#include <algorithm>

#include "mainwindow/placement.h"

namespace sorvane {

inline constexpr int compareWindowWidth = 640;     // of its outer frame, where there is room
inline constexpr int compareWindowMinWidth = 440;  // the four columns still readable

constexpr Rect placeCompareWindow(Rect mainWindow, Rect area)
{
    const int width = std::clamp(mainWindow.left - area.left, compareWindowMinWidth, compareWindowWidth);
    return fitInside({mainWindow.left - width, mainWindow.top, width, mainWindow.height}, area);
}

}  // namespace sorvane
