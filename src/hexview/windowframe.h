#pragma once
// The real windows' side of the placement rules (mainwindow/placement.h): their
// outer frames, the usable area of their screen, and the window manager's frame,
// which is known only once it has framed a window after its first show.

#include <functional>

#include "mainwindow/placement.h"

class QMainWindow;
class QRect;
class QWidget;

namespace sorvane {

Rect toRect(const QRect& rect);

// The frame round `window`; while it has none yet (never shown, or no window
// manager), the frame round `standIn`.
Margins frameMargins(const QWidget& window, const QWidget& standIn);
// The outer frame of `window`, with the stand-in's frame while it has none yet.
Rect outerRect(const QWidget& window, const QWidget& standIn);
// The usable area (without panels) of the screen `window` is on.
Rect usableArea(const QWidget& window);
// Moves and sizes `window` so that its outer frame is `outer`, for the frame given.
// A window that cannot be made that small (its content needs more) is moved the
// least that keeps it inside `area`.
void placeWindow(QWidget& window, Rect outer, Margins frame, Rect area);

// Calls `placeAgain` once, when the window manager has first framed `window`: a
// window placed before it had a frame is placed again then.
void onFrameKnown(QWidget& window, std::function<void()> placeAgain);

// At start-up: the main window in the middle of its screen's usable area. Where
// the area is smaller than the window, the window is made to fit and its content
// scrolls.
void placeMainWindowOnScreen(QMainWindow& window);
// The same in a given area.
void placeMainWindowIn(QMainWindow& window, Rect area);

}  // namespace sorvane
