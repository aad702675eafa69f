#pragma once
// Where the program's windows go. All rectangles are outer frames (the window
// manager's border and title included), in screen coordinates; `area` is the
// part of the screen windows may use (without panels). No window is placed
// outside it: one larger than the area is made smaller, and where two windows
// do not fit side by side they overlap.

namespace sorvane {

struct Rect {
    int left;
    int top;
    int width;
    int height;
    constexpr int right() const { return left + width; }  // one past the last column
    constexpr int bottom() const { return top + height; }  // one past the last row
};

// The frame round a window's client area: border and title.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend constexpr bool operator==(const Margins&, const Margins&) = default;
};

// The outer frame of a window whose client area is `client`, and back.
constexpr Rect withFrame(Rect client, Margins frame)
{
    return {client.left - frame.left, client.top - frame.top, client.width + frame.left + frame.right,
            client.height + frame.top + frame.bottom};
}
constexpr Rect insideFrame(Rect outer, Margins frame)
{
    return {outer.left + frame.left, outer.top + frame.top, outer.width - frame.left - frame.right,
            outer.height - frame.top - frame.bottom};
}

// `outer` moved the least that puts it inside `area`; one larger than the area
// starts at its left or top edge.
constexpr Rect keepInside(Rect outer, Rect area)
{
    const auto clamp = [](int value, int low, int high) { return value > high ? high : value < low ? low : value; };
    outer.left = clamp(outer.left, area.left, area.right() - outer.width);
    outer.top = clamp(outer.top, area.top, area.bottom() - outer.height);
    return outer;
}

// `outer` no larger than `area`, moved the least that puts it inside.
constexpr Rect fitInside(Rect outer, Rect area)
{
    outer.width = outer.width < area.width ? outer.width : area.width;
    outer.height = outer.height < area.height ? outer.height : area.height;
    return keepInside(outer, area);
}

// At start-up: the main window in the middle of the area, made smaller where the
// area is smaller than it.
constexpr Rect placeMainWindow(int width, int height, Rect area)
{
    const Rect fitted = fitInside({0, 0, width, height}, area);
    return {area.left + (area.width - fitted.width) / 2, area.top + (area.height - fitted.height) / 2, fitted.width,
            fitted.height};
}

// Where the hex window goes when it is shown: beside the main window, on its right,
// at the same height and as tall, with the main window pushed left when the pair
// would not fit; on an area too narrow for both the hex window covers the main
// window's right part. It is as wide as asked (its usual width, or a whole row of
// the bytes per row chosen), but no wider than the area. Widened or narrowed while
// it is shown (placeHexWindowBeside), it leaves the main window where it is: other
// windows may stand beside that.
inline constexpr int hexWindowWidth = 408;  // of its client area, usually

struct HexPlacement {
    Rect mainWindow;
    Rect hexWindow;
};

// The hex window beside the main window where it stands: no wider than the area,
// and moved left over the main window's right part where the room right of it is
// too narrow.
constexpr Rect placeHexWindowBeside(Rect mainWindow, Margins hexFrame, Rect area, int hexClientWidth)
{
    return fitInside({mainWindow.right(), mainWindow.top, hexClientWidth + hexFrame.left + hexFrame.right,
                      mainWindow.height},
                     area);
}

constexpr HexPlacement placeHexWindow(Rect mainWindow, Margins hexFrame, Rect area, int hexClientWidth = hexWindowWidth)
{
    mainWindow = fitInside(mainWindow, area);
    const int hexWidth = hexClientWidth + hexFrame.left + hexFrame.right;
    if (mainWindow.right() + hexWidth > area.right()) {
        const int pushed = area.right() - mainWindow.width - hexWidth;
        mainWindow.left = pushed > area.left ? pushed : area.left;
    }
    return {mainWindow, placeHexWindowBeside(mainWindow, hexFrame, area, hexClientWidth)};
}

}  // namespace sorvane
