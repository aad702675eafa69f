#include "mainwindow/appicon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include "mainwindow/chippainter.h"

namespace sorvane {

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintChip(painter, QRectF(0, 0, size, size), size < 24 ? 3 : 4);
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
    QGuiApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Sorvane"));
    QGuiApplication::setWindowIcon(appIcon());
}

}  // namespace sorvane
