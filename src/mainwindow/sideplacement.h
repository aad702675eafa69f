#pragma once
// Where the windows the main window opens beside itself go: the compare window
// and Check Image. Like the hex window they stand beside the main window, at its
// height and as tall, inside the usable area (placement.h). They take the free
// room left of the main window, or else right of the hex window, as wide as it
// allows between their least and their usual width. Where neither side has that
// much room they stand over the hex window (where it stands or would stand,
// right of the main window) rather than over the main window, which they cover
// only when the area is too narrow even for that.

#include <algorithm>

#include "mainwindow/placement.h"

namespace sorvane {

// Outer widths: the usual one where there is room, and the least one that still
// shows each column in part (the cut texts are tooltips).
struct SideWindowWidth {
    int usual;
    int least;
};

inline constexpr SideWindowWidth compareWindowWidth{640, 320};
inline constexpr SideWindowWidth checkImageWindowWidth{760, 320};

// `hexWindow` is the hex window's outer frame where it stands, or where it would
// stand when shown (placement.h): the room right of the main window counts from
// its right edge.
constexpr Rect placeBesideMainWindow(Rect mainWindow, Rect hexWindow, SideWindowWidth width, Rect area)
{
    mainWindow = fitInside(mainWindow, area);
    const int takenLeft = std::min(mainWindow.left, hexWindow.left);
    const int takenRight = std::max(mainWindow.right(), hexWindow.right());
    const int leftRoom = takenLeft - area.left;
    const int rightRoom = area.right() - takenRight;
    const auto at = [&](int left, int w) { return fitInside({left, mainWindow.top, w, mainWindow.height}, area); };
    // The left side first: it holds the usual width, or as much as the right side does.
    if (leftRoom >= width.usual || (leftRoom >= width.least && leftRoom >= rightRoom)) {
        const int w = std::min(width.usual, leftRoom);
        return at(takenLeft - w, w);
    }
    if (rightRoom >= width.least)
        return at(takenRight, std::min(width.usual, rightRoom));
    const int overHexWindow = area.right() - mainWindow.right();
    if (overHexWindow >= width.least)
        return at(mainWindow.right(), std::min(width.usual, overHexWindow));
    return at(area.right() - width.least, width.least);
}

}  // namespace sorvane
