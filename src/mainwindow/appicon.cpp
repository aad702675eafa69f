#include "mainwindow/appicon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <array>
#include <span>

#include "mainwindow/chippainter.h"
#include "mainwindow/iconsonfirstuse.h"

namespace sorvane {

namespace {

// Every size is sent to the window system when a window is first shown, pixel by
// pixel: a 256-pixel one would be three quarters of it (about 5 ms of start-up
// here). Larger icons are scaled from the 128-pixel one; the desktop's menu has
// its own 256-pixel icon (sorvane-makeicon).
constexpr std::array appIconSizes{16, 24, 32, 48, 64, 128};
// The help button shows 16 pixels; 32 for a screen scaled by two.
constexpr std::array helpIconSizes{16, 24, 32};

// A question mark, white on a blue disc: drawn here rather than looked up in the
// icon theme, which loads several image-format plug-ins before the first frame.
void paintHelpIcon(QPainter& painter, int size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    QLinearGradient disc(0, 0, 0, 16);
    disc.setColorAt(0, QColor(0x4a, 0x90, 0xe2));
    disc.setColorAt(1, QColor(0x1d, 0x5c, 0xb0));
    painter.setPen(QPen(QColor(0x17, 0x4a, 0x8f), 0.8));
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(0.9, 0.9, 14.2, 14.2));

    QPainterPath mark;
    mark.moveTo(5.4, 6.0);
    mark.arcTo(QRectF(5.4, 3.4, 5.2, 5.0), 180, -235);
    mark.quadTo(8.0, 8.6, 8.0, 9.9);
    painter.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(8.0, 12.3), 1.15, 1.15);
}

using IconPainter = void (*)(QPainter&, int);

QPixmap drawPixmap(IconPainter paint, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, size);
    return pixmap;
}

// Drawn at each size the first time a window wants the icon (when it is first
// shown), not when it is set: start-up sets icons before anything is on screen.
QIcon drawnOnFirstUse(IconPainter paint, std::span<const int> sides, const QString& key)
{
    QList<QSize> sizes;
    for (int side : sides)
        sizes.append(QSize(side, side));
    auto draw = [paint, sizes] {
        QIcon icon;
        for (const QSize& size : sizes)
            icon.addPixmap(drawPixmap(paint, size.width()));
        return icon;
    };
    return QIcon(new IconOnFirstUse(draw, key, sizes));
}

}  // namespace

QIcon appIcon() { return drawnOnFirstUse(paintChipIcon, appIconSizes, QStringLiteral("sorvane-chip")); }

QIcon helpIcon() { return drawnOnFirstUse(paintHelpIcon, helpIconSizes, QStringLiteral("sorvane-help")); }

void setUpApplicationIdentity()
{
    QGuiApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Sorvane"));
    QGuiApplication::setWindowIcon(appIcon());
}

}  // namespace sorvane
