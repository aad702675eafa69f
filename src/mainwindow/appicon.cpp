#include "mainwindow/appicon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <array>

#include "mainwindow/chippainter.h"

namespace sorvane {

namespace {

// Every size is sent to the window system when a window is first shown, pixel by
// pixel: a 256-pixel one would be three quarters of it (about 5 ms of start-up
// here). Larger icons are scaled from the 128-pixel one; the desktop's menu has
// its own 256-pixel icon (sorvane-makeicon).
constexpr std::array iconSizes{16, 24, 32, 48, 64, 128};

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintChip(painter, QRectF(0, 0, size, size), size < 24 ? 3 : 4);
    return pixmap;
}

QIcon drawnIcon()
{
    QIcon icon;
    for (int size : iconSizes)
        icon.addPixmap(drawIcon(size));
    return icon;
}

// The icon is drawn the first time a pixmap of it is wanted (when a window is
// first shown), not when it is set: start-up sets it before anything is on screen.
class DrawnOnFirstUse : public QIconEngine {
public:
    QIconEngine* clone() const override { return new DrawnOnFirstUse(*this); }
    QString key() const override { return QStringLiteral("sorvane-chip"); }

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
        for (int size : iconSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    bool isNull() override { return false; }

private:
    const QIcon& drawn()
    {
        if (icon_.isNull())
            icon_ = drawnIcon();
        return icon_;
    }

    QIcon icon_;
};

}  // namespace

QIcon appIcon() { return QIcon(new DrawnOnFirstUse); }

void setUpApplicationIdentity()
{
    QGuiApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Sorvane"));
    QGuiApplication::setWindowIcon(appIcon());
}

}  // namespace sorvane
