#include "mainwindow/appicon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <array>
#include <span>
#include <utility>

#include "mainwindow/chippainter.h"

namespace sorvane {

namespace {

// Every size is sent to the window system when a window is first shown, pixel by
// pixel: a 256-pixel one would be three quarters of it (about 5 ms of start-up
// here). Larger icons are scaled from the 128-pixel one; the desktop's menu has
// its own 256-pixel icon (sorvane-makeicon).
constexpr std::array appIconSizes{16, 24, 32, 48, 64, 128};
// The help button shows 16 pixels; 32 for a screen scaled by two.
constexpr std::array helpIconSizes{16, 24, 32};

void paintAppIcon(QPainter& painter, int size) { paintChip(painter, QRectF(0, 0, size, size), size < 24 ? 3 : 4); }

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

// An icon drawn the first time a pixmap of it is wanted (when its window is first
// shown), not when it is set: start-up sets icons before anything is on screen.
class DrawnOnFirstUse : public QIconEngine {
public:
    DrawnOnFirstUse(IconPainter paint, std::span<const int> sizes, QString key)
        : paint_(paint), sizes_(sizes), key_(std::move(key))
    {
    }

    QIconEngine* clone() const override { return new DrawnOnFirstUse(*this); }
    QString key() const override { return key_; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (!icon_.isNull())
            return icon_.availableSizes(mode, state);
        // What the drawn icon will answer: its pixmaps are all normal and off.
        QList<QSize> sizes;
        if (mode != QIcon::Normal || state != QIcon::Off)
            return sizes;
        for (int size : sizes_)
            sizes.append(QSize(size, size));
        return sizes;
    }
    bool isNull() override { return false; }

private:
    const QIcon& drawn()
    {
        if (icon_.isNull())
            for (int size : sizes_)
                icon_.addPixmap(drawPixmap(size));
        return icon_;
    }

    QPixmap drawPixmap(int size) const
    {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint_(painter, size);
        return pixmap;
    }

    IconPainter paint_;
    std::span<const int> sizes_;
    QString key_;
    QIcon icon_;
};

}  // namespace

QIcon appIcon() { return QIcon(new DrawnOnFirstUse(paintAppIcon, appIconSizes, QStringLiteral("sorvane-chip"))); }

QIcon helpIcon() { return QIcon(new DrawnOnFirstUse(paintHelpIcon, helpIconSizes, QStringLiteral("sorvane-help"))); }

void setUpApplicationIdentity()
{
    QGuiApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Sorvane"));
    QGuiApplication::setWindowIcon(appIcon());
}

}  // namespace sorvane
