// Draws the picture of the About and Thanks dialogs and writes it as a JPEG:
// the program's chip, large, on a calm dark circuit board whose traces run from
// the pins out to the edges. The build runs this and puts the result into the
// program's resources. Usage: sorvane-makepicture OUT.jpg

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>

#include "mainwindow/chippainter.h"

namespace {

constexpr int pictureSize = 300;
constexpr int pinsPerSide = 8;
constexpr int jpegQuality = 92;

const QColor boardCentre(0x2C, 0x52, 0x66);
const QColor boardEdge(0x12, 0x24, 0x31);
const QColor gridLine(255, 255, 255, 12);
const QColor copper(0xC9, 0xA4, 0x5C, 150);
const QColor silkscreen(255, 255, 255, 70);

void paintBoard(QPainter& p)
{
    QRadialGradient glow(pictureSize / 2.0, pictureSize / 2.0, pictureSize * 0.72);
    glow.setColorAt(0, boardCentre);
    glow.setColorAt(1, boardEdge);
    p.fillRect(QRectF(0, 0, pictureSize, pictureSize), glow);
    p.setPen(QPen(gridLine, 1));
    for (int at = 10; at < pictureSize; at += 20) {
        p.drawLine(QPointF(at + 0.5, 0), QPointF(at + 0.5, pictureSize));
        p.drawLine(QPointF(0, at + 0.5), QPointF(pictureSize, at + 0.5));
    }
}

void paintVia(QPainter& p, QPointF at)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(copper);
    p.drawEllipse(at, 4.5, 4.5);
    p.setBrush(boardEdge);
    p.drawEllipse(at, 1.8, 1.8);
    p.restore();
}

// From each pin a trace leaves straight, turns 45 degrees away from the chip's
// middle and runs out; every other one ends in a via soon after, the rest run
// off the board.
void paintTraces(QPainter& p, const QRectF& chip)
{
    const sorvane::ChipPins pins = sorvane::chipPins(chip, pinsPerSide);
    const qreal straight = 10;
    const qreal diagonal = 34;
    p.setPen(QPen(copper, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (int side : {-1, 1}) {
        const qreal tip = side < 0 ? pins.leftTip : pins.rightTip;
        const qreal edge = side < 0 ? 0 : pictureSize;
        for (int i = 0; i < pinsPerSide; ++i) {
            const qreal y = pins.firstY + pins.step * i;
            const int up = i < pinsPerSide / 2 ? -1 : 1;
            const int fromMiddle = up < 0 ? pinsPerSide / 2 - 1 - i : i - pinsPerSide / 2;
            QPainterPath trace(QPointF(tip, y));
            const QPointF turn(tip + side * straight, y);
            const QPointF out(turn.x() + side * diagonal, y + up * diagonal);
            trace.lineTo(turn);
            trace.lineTo(out);
            if (fromMiddle % 2 == 1) {
                const QPointF via(out.x() + side * 8, out.y());
                trace.lineTo(via);
                p.drawPath(trace);
                paintVia(p, via);
            } else {
                trace.lineTo(QPointF(edge, out.y()));
                p.drawPath(trace);
            }
        }
    }
}

// Two small parts above and below the chip, wired to the board's edge.
void paintParts(QPainter& p, const QRectF& chip)
{
    const qreal middle = chip.center().x();
    for (int up : {-1, 1}) {
        const qreal y = up < 0 ? chip.top() - 24 : chip.bottom() + 24;
        for (int n : {-1, 1}) {
            const qreal x = middle + n * 30;
            p.setPen(QPen(copper, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x, y), QPointF(x, up < 0 ? 0.0 : pictureSize));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xB0, 0xB4, 0xBA));
            p.drawRect(QRectF(x - 9, y - 5, 18, 10));
            p.setBrush(QColor(0x8A, 0x6A, 0x3E));
            p.drawRect(QRectF(x - 5, y - 5, 10, 10));
        }
    }
}

void paintSilkscreen(QPainter& p, const QRectF& chip)
{
    p.setPen(QPen(silkscreen, 1.5));
    p.setBrush(Qt::NoBrush);
    const QRectF outline = chip.adjusted(-6, -6, 6, 6);
    p.drawRoundedRect(outline, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(silkscreen);
    p.drawEllipse(outline.topLeft() + QPointF(-5, -5), 2.5, 2.5);
}

QImage drawPicture()
{
    QImage image(pictureSize, pictureSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintBoard(p);
    const QRectF chip(75, 75, 150, 150);
    paintTraces(p, chip);
    paintParts(p, chip);
    paintSilkscreen(p, chip);
    sorvane::paintChip(p, chip, pinsPerSide);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // finds the JPEG plugin
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: sorvane-makepicture OUT.jpg\n";
        return 2;
    }
    if (!drawPicture().save(QString::fromLocal8Bit(argv[1]), "JPEG", jpegQuality)) {
        err << "cannot write " << argv[1] << " as JPEG\n";
        return 1;
    }
    return 0;
}
