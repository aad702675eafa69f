#pragma once
// The chip Sorvane draws as its icon and, large, in the About and Thanks
// pictures: a dark body with pins on its left and right and a green light, the
// program's integrity light, in its middle. Needs only QtGui, so the picture
// generator can draw it without a window system.

#include <QRectF>

class QPainter;

namespace sorvane {

// Paints the chip so that body and pins fill `area`.
void paintChip(QPainter& painter, const QRectF& area, int pinsPerSide);

// Paints the program's icon, the chip filling a square of `size` pixels from the
// origin: below 24 pixels with three pins a side, so that they stay apart.
void paintChipIcon(QPainter& painter, int size);

// Where the pin tips of one side are, top to bottom, for drawing traces to them.
struct ChipPins {
    qreal leftTip;   // x of the left pins' outer ends
    qreal rightTip;  // x of the right pins' outer ends
    qreal firstY;    // centre of the top pin
    qreal step;      // distance from one pin's centre to the next
};
ChipPins chipPins(const QRectF& area, int pinsPerSide);

}  // namespace sorvane
