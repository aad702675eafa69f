// Draws the program's icon for the desktop's menu and writes it as a PNG: the same
// chip the windows show. The build runs this; `cmake --install` puts the result
// into the icon theme. Usage: sorvane-makeicon OUT.png

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include "mainwindow/chippainter.h"

namespace {

constexpr int iconSize = 256;
constexpr int pinsPerSide = 4;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: sorvane-makeicon OUT.png\n";
        return 2;
    }
    QImage icon(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    sorvane::paintChip(painter, QRectF(0, 0, iconSize, iconSize), pinsPerSide);
    painter.end();
    if (!icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        err << "cannot write " << argv[1] << " as PNG\n";
        return 1;
    }
    return 0;
}
