#pragma once
// Where the search and results windows go when they are shown: both just below
// the hex window, the results window at its left edge and as wide, the search
// window beside it on its left.

#include "mainwindow/placement.h"

namespace sorvane {

// The results window never gets lower than this, and leaves this much of the
// screen free below it.
inline constexpr int resultsMinHeight = 30;
inline constexpr int resultsScreenMargin = 25;

// Just below the hex window, shifted left by the search window's own width.
constexpr Rect placeSearchWindow(Rect hexWindow, int width, int height)
{
    return {hexWindow.left - width, hexWindow.top + hexWindow.height, width, height};
}

// Just below the hex window and as wide; down to 25 pixels above the screen's
// bottom, but never lower than 30 pixels.
constexpr Rect placeResultsWindow(Rect hexWindow, int screenHeight)
{
    const int top = hexWindow.top + hexWindow.height;
    const int height = screenHeight - top - resultsScreenMargin;
    return {hexWindow.left, top, hexWindow.width, height > resultsMinHeight ? height : resultsMinHeight};
}

}  // namespace sorvane
