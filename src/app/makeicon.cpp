// Draws the program's icon for the desktop's menu: the same chip the windows show.
// The build runs this once for each size of the icon theme and once for its
// scalable icon; `cmake --install` puts the results into the theme.
// Usage: sorvane-makeicon OUT.png SIZE | sorvane-makeicon OUT.svg

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <QTextStream>

#include "mainwindow/chippainter.h"

namespace {

// The scalable icon's drawing size: the largest of the theme's pixel sizes.
constexpr int scalableSize = 256;
constexpr int smallestSize = 16;
constexpr int largestSize = 1024;

bool writePng(const QString& out, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    sorvane::paintChipIcon(painter, size);
    painter.end();
    return icon.save(out, "PNG");
}

bool writeSvg(const QString& out)
{
    QSvgGenerator svg;
    svg.setFileName(out);
    svg.setSize(QSize(scalableSize, scalableSize));
    svg.setViewBox(QRect(0, 0, scalableSize, scalableSize));
    svg.setTitle(QStringLiteral("Sorvane"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    sorvane::paintChipIcon(painter, scalableSize);
    return painter.end();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool svg = args.size() == 1 && args[0].endsWith(QStringLiteral(".svg"));
    bool sizeOk = false;
    const int size = args.size() == 2 ? args[1].toInt(&sizeOk) : 0;
    if (!svg && !(sizeOk && size >= smallestSize && size <= largestSize)) {
        err << "usage: sorvane-makeicon OUT.png SIZE (" << smallestSize << "-" << largestSize
            << ") | sorvane-makeicon OUT.svg\n";
        return 2;
    }
    if (!(svg ? writeSvg(args[0]) : writePng(args[0], size))) {
        err << "cannot write " << args[0] << "\n";
        return 1;
    }
    return 0;
}
