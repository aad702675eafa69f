#include "mainwindow/appicon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sorvane {

namespace {

// A chip seen from above: a dark body with pins on two sides and a green light,
// the program's integrity light, in its middle.
QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal pinLen = s * 0.12;
    const QRectF body(pinLen, pinLen, s - 2 * pinLen, s - 2 * pinLen);

    const int pins = size < 24 ? 3 : 4;
    const qreal step = body.height() / pins;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB0, 0xB4, 0xBA));
    for (int i = 0; i < pins; ++i) {
        const qreal y = body.top() + step * (i + 0.25);
        p.drawRect(QRectF(0, y, pinLen + 1, step * 0.5));
        p.drawRect(QRectF(s - pinLen - 1, y, pinLen + 1, step * 0.5));
    }

    QPainterPath path;
    path.addRoundedRect(body, s * 0.08, s * 0.08);
    p.fillPath(path, QColor(0x22, 0x2A, 0x36));

    const qreal r = s * 0.2;
    const QPointF c = body.center();
    p.setBrush(QColor(0x2E, 0xD0, 0x5A));
    p.setPen(QPen(QColor(0xE8, 0xF5, 0xEC), qMax<qreal>(1.0, s / 32.0)));
    p.drawEllipse(c, r, r);
    return pixmap;
}

}  // namespace

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

void setUpApplicationIdentity()
{
    QGuiApplication::setApplicationName(QStringLiteral("Sorvane"));
    QGuiApplication::setWindowIcon(appIcon());
}

}  // namespace sorvane
