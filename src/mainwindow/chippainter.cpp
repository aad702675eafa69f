/*
 * Draws the chip picture inside a rectangle. The pin length comes from the shorter side, and the
 * body is that rectangle inset by the pin length. chipPins gives the same pin geometry that
 * paintChip draws, so traces meet the pins.
 */
#include "mainwindow/chippainter.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace sorvane {

namespace {

// 12% of the shorter side: a 32-pixel square gives 3.84.
qreal pinLength(const QRectF& area) { return std::min(area.width(), area.height()) * 0.12; }

QRectF chipBody(const QRectF& area)
{
    const qreal pin = pinLength(area);
    return area.adjusted(pin, pin, -pin, -pin);
}

}  // namespace

ChipPins chipPins(const QRectF& area, int pinsPerSide)
{
    const QRectF body = chipBody(area);
    // Pins sit in equal slots down the body. For 32 pixels with 4 pins, the body is 24.32 tall, so
    // the step is 6.08 and the first centre is at 3.84 + 3.04 = 6.88.
    const qreal step = body.height() / pinsPerSide;
    return {area.left(), area.right(), body.top() + step * 0.5, step};
}

void paintChip(QPainter& p, const QRectF& area, int pinsPerSide)
{
    const qreal size = std::min(area.width(), area.height());
    const qreal pin = pinLength(area);
    const QRectF body = chipBody(area);
    const ChipPins pins = chipPins(area, pinsPerSide);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB0, 0xB4, 0xBA));
    for (int i = 0; i < pinsPerSide; ++i) {
        // Each pin is half a step tall and centred on its slot, so its top is a quarter step above
        // the centre.
        const qreal top = pins.firstY + pins.step * (i - 0.25);
        // One pixel wider than the pin length, so the pin reaches under the body with no gap.
        p.drawRect(QRectF(area.left(), top, pin + 1, pins.step * 0.5));
        p.drawRect(QRectF(area.right() - pin - 1, top, pin + 1, pins.step * 0.5));
    }

    QPainterPath path;
    path.addRoundedRect(body, size * 0.08, size * 0.08);
    p.fillPath(path, QColor(0x22, 0x2A, 0x36));

    // The light's radius is 20% of the shorter side. Its outline pen is never thinner than one
    // pixel.
    const qreal radius = size * 0.2;
    p.setBrush(QColor(0x2E, 0xD0, 0x5A));
    p.setPen(QPen(QColor(0xE8, 0xF5, 0xEC), std::max<qreal>(1.0, size / 32.0)));
    p.drawEllipse(body.center(), radius, radius);
    p.restore();
}

void paintChipIcon(QPainter& painter, int size) { paintChip(painter, QRectF(0, 0, size, size), size < 24 ? 3 : 4); }

}  // namespace sorvane
