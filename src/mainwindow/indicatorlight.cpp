/*
 * A fixed 14-by-14 circle in the colour given to setColor, repainted at once; until set, the
 * palette's button colour.
 */
#include "mainwindow/indicatorlight.h"

#include <QPainter>
#include <QPalette>

namespace sorvane {

IndicatorLight::IndicatorLight(QWidget* parent)
    : QWidget(parent), color_(palette().color(QPalette::Button))
{
    setFixedSize(14, 14);
}

void IndicatorLight::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void IndicatorLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(color_);
    // The half-pixel inset keeps the one-pixel outline inside the widget.
    painter.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

}  // namespace sorvane
