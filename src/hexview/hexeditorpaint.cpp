// The hex view's painting: only the rows the paint rectangle meets, each cell's
// colours decided by cellColors, the byte texts laid out once.

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

#include "hexview/hexeditor.h"
#include "image/bytetext.h"
#include "image/imageops.h"

namespace sorvane {

namespace {

// The control's own colours for the parts that follow the platform.
QColor windowColor(const QWidget& w) { return w.palette().color(QPalette::Active, QPalette::Base); }
QColor buttonFaceColor(const QWidget& w) { return w.palette().color(QPalette::Active, QPalette::Button); }
QColor buttonTextColor(const QWidget& w) { return w.palette().color(QPalette::Active, QPalette::ButtonText); }
QColor currentOffsetColor(const QWidget& w) { return w.palette().color(QPalette::Active, QPalette::Light); }
QColor currentOffsetBackground(const QWidget& w) { return w.palette().color(QPalette::Active, QPalette::Dark); }

}  // namespace

// The texts of the 256 byte values, laid out once. Done at the first paint, not
// in the constructor: the control is made at start-up but seldom shown then.
void HexEditor::prepareTexts()
{
    if (textsPrepared_)
        return;
    textsPrepared_ = true;
    const auto prepareText = [this](QStaticText& target, const QString& text) {
        target.setTextFormat(Qt::PlainText);
        target.setPerformanceHint(QStaticText::AggressiveCaching);
        target.setText(text);
        target.prepare(QTransform(), font_);
    };
    for (int b = 0; b < 256; ++b) {
        const bool visible = hasGlyph(static_cast<std::uint8_t>(b));
        prepareText(hexTexts_[static_cast<std::size_t>(b)], QString::fromStdString(toHex(static_cast<std::uint32_t>(b), 2)));
        prepareText(charTexts_[static_cast<std::size_t>(b)],
                    QString(QChar(visible ? static_cast<char16_t>(b) : u'.')));
    }
}

// ---- painting ----

CellColors HexEditor::cellColors(int col, int row, Pos pos) const
{
    // Fixed order: column colours, changed mark, selection, then the hook.
    const int index = (col - 1) % geometry_.bytesPerRow();  // no view size needed
    CellColors c{index % 2 == 0 ? evenColumnColor() : oddColumnColor(), windowColor(*this)};
    if (store_.isByteChanged(pos)) {
        c.text = changedTextColor();
        c.background = changedBackgroundColor();
    }
    if (isSelected(pos)) {
        c.text = palette().color(QPalette::Active, QPalette::HighlightedText);
        c.background = palette().color(QPalette::Active, QPalette::Highlight);
    }
    if (hook_)
        hook_(col, row, pos, c);
    return c;
}

void HexEditor::paintRow(QPainter& painter, qint64 row, int y) const
{
    const HexGeometry& g = geometry();
    const int bytesPerRow = g.bytesPerRow();
    const Pos n = store_.byteCount();
    const qint64 start = row * bytesPerRow;
    const int count = static_cast<int>(std::min<qint64>(bytesPerRow, n - start));
    const int gridRow = static_cast<int>(std::min<qint64>(row + 1, std::numeric_limits<int>::max()));
    const QColor window = windowColor(*this);

    for (int i = 0; i < count; ++i) {
        const Pos pos = static_cast<Pos>(start + i);
        const std::uint8_t b = store_.readByte(pos);

        const CellColors hex = cellColors(i + 1, gridRow, pos);
        const int hx = g.hexX(i);
        if (hex.background != window) {
            // The background covers the gap after the digits too, so a run of marked
            // bytes reads as one bar.
            painter.fillRect(hx, y, g.hexPitch(), g.rowHeight(), hex.background);
        }
        painter.setPen(hex.text);
        painter.drawStaticText(hx + g.digitOffset(), y + 1, hexTexts_[b]);

        const CellColors chr = cellColors(bytesPerRow + i + 1, gridRow, pos);
        const int cx = g.charX(i);
        if (chr.background != window)
            painter.fillRect(cx, y, g.charWidth(), g.rowHeight(), chr.background);
        painter.setPen(chr.text);
        painter.drawStaticText(cx, y + 1, charTexts_[b]);
    }

    const bool caretRow = caret_.position() / bytesPerRow == row;
    if (caretRow && (n > 0 || store_.insertMode()))
        paintCaret(painter, y);

    // Offset gutter, last: it stays in place over the columns scrolled under it.
    // The caret's row stands out.
    const int gutterX = horizontalScrollBar()->value();
    painter.fillRect(gutterX, y, g.gutterWidth(), g.rowHeight(),
                     caretRow ? currentOffsetBackground(*this) : buttonFaceColor(*this));
    painter.setPen(caretRow ? currentOffsetColor(*this) : QColor(Qt::black));
    painter.drawText(gutterX + g.charWidth(), y + 1 + g.ascent(), positionText(static_cast<Pos>(start)));
}

// A frame in the active column, a dotted frame on the same byte in the other.
void HexEditor::paintCaret(QPainter& painter, int y) const
{
    const HexGeometry& g = geometry();
    const int index = caret_.position() % g.bytesPerRow();
    const bool charColumn = caret_.charColumn();
    const QColor frame = hasFocus() ? caretFrameColor() : unfocusedCaretFrameColor();
    const QRect hexRect(g.hexX(index), y, g.hexPitch() - 1, g.rowHeight() - 1);
    const QRect charRect(g.charX(index), y, g.charWidth() - 1, g.rowHeight() - 1);
    const int lowDigitX = g.hexX(index) + g.digitOffset() + g.charWidth();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(frame, 1, Qt::DotLine));
    painter.drawRect(charColumn ? hexRect : charRect);
    if (store_.insertMode()) {
        // Insert mode: a bar before the byte (or before the low digit when it is next).
        const int x = charColumn ? charRect.left() : lowDigitX - (caret_.lowNibble() ? 0 : g.charWidth());
        painter.fillRect(x - 1, y, 2, g.rowHeight(), frame);
    } else {
        painter.setPen(QPen(frame, 1));
        painter.drawRect(charColumn ? charRect : hexRect);
        if (!charColumn && caret_.lowNibble())  // the next digit goes into the low half: underline it
            painter.fillRect(lowDigitX, y + g.rowHeight() - 3, g.charWidth(), 2, frame);
    }
}

// The byte index within the row above each column.
void HexEditor::paintHeader(QPainter& painter, int xShift) const
{
    const HexGeometry& g = geometry();
    painter.fillRect(xShift, 0, viewport()->width(), g.rowHeight(), buttonFaceColor(*this));
    painter.setPen(buttonTextColor(*this));
    for (int i = 0; i < g.bytesPerRow(); ++i) {
        painter.drawStaticText(g.hexX(i) + g.digitOffset(), 1, hexTexts_[static_cast<std::size_t>(i & 255)]);
        painter.drawStaticText(g.charX(i), 1,
                               charTexts_[static_cast<unsigned char>(toHex(static_cast<std::uint32_t>(i & 15), 1)[0])]);
    }
    // The corner above the gutter, which does not scroll.
    painter.fillRect(xShift, 0, g.gutterWidth(), g.rowHeight(), buttonFaceColor(*this));
}

void HexEditor::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    prepareTexts();
    painter.setFont(font_);
    const QRect area = event->rect();
    painter.fillRect(area, windowColor(*this));
    const int xShift = horizontalScrollBar()->value();
    painter.translate(-xShift, 0);
    const int rowHeight = geometry().rowHeight();

    // Rows: only those that meet the paint rectangle.
    if (area.bottom() >= rowHeight) {
        painter.save();
        painter.setClipRect(QRect(xShift, rowHeight, viewport()->width(), viewport()->height() - rowHeight));
        const qint64 top = topRow();
        const qint64 rows = rowCount();
        const int first = std::max(0, (area.top() - rowHeight) / rowHeight);
        const int last = (area.bottom() - rowHeight) / rowHeight;
        for (int v = first; v <= last && top + v < rows; ++v)
            paintRow(painter, top + v, geometry().rowY(v));
        painter.restore();
    }

    if (area.top() < rowHeight)
        paintHeader(painter, xShift);

    if (hasFocus()) {
        // Focus frame: a thin line round the view while it has the keyboard.
        painter.resetTransform();
        painter.setClipping(false);
        painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

}  // namespace sorvane
