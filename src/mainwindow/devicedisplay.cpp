/*
 * Draws a combo box as a sunken, read-only line-edit panel holding the current item's text, or
 * else its placeholder, in the normal text colour. Mouse presses, keys and wheel notches are
 * ignored so they go on to the parent, and focus is never taken.
 */
#include "mainwindow/devicedisplay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QWheelEvent>

namespace sorvane {

namespace {

// Room left on each side between the field's content rectangle and the text.
constexpr int textMargin = 4;

}  // namespace

DeviceDisplay::DeviceDisplay(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::NoFocus); }

void DeviceDisplay::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    // Sunken and read-only, so the style draws a field that cannot be edited rather than a list.
    frame.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    painter.drawPrimitive(QStyle::PE_PanelLineEdit, frame);
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(inside.adjusted(textMargin, 0, -textMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// An index of -1 means no known device, so the placeholder is shown instead.
QString DeviceDisplay::shownText() const { return currentIndex() >= 0 ? currentText() : placeholderText(); }

// The events a list picks with go on to the window around it.
void DeviceDisplay::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void DeviceDisplay::keyPressEvent(QKeyEvent* event) { event->ignore(); }
void DeviceDisplay::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace sorvane
