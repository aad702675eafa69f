#pragma once
// Where the search and results windows go when they are shown: both just below
// the hex window, the results window at its left edge and as wide, the search
// window beside it on its left. Outer frames, kept inside the usable area of the
// screen (placement.h).

#include "mainwindow/placement.h"

namespace sorvane {

// The results window never gets lower than this, and leaves this much of the
// area free below it.
inline constexpr int resultsMinHeight = 30;
inline constexpr int resultsScreenMargin = 25;

// Just below the hex window, shifted left by the search window's own width.
constexpr Rect placeSearchWindow(Rect hexWindow, int width, int height, Rect area)
{
    return fitInside({hexWindow.left - width, hexWindow.bottom(), width, height}, area);
}

// Just below the hex window and as wide; down to 25 pixels above the area's
// bottom, but never lower than 30 pixels.
constexpr Rect placeResultsWindow(Rect hexWindow, Rect area)
{
    const int top = hexWindow.bottom();
    const int height = area.bottom() - top - resultsScreenMargin;
    return fitInside({hexWindow.left, top, hexWindow.width, height > resultsMinHeight ? height : resultsMinHeight},
                     area);
}

}  // namespace sorvane
