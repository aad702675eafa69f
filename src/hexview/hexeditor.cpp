#include "hexview/hexeditor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "hexview/rowwidth.h"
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

int hexDigitOf(QChar c)
{
    return c.unicode() < 0x80 ? hexDigitValue(static_cast<char>(c.unicode())) : -1;
}

}  // namespace

HexEditor::HexEditor(ByteStore& store, QWidget* parent) : QAbstractScrollArea(parent), store_(store)
{
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font_.setPixelSize(15);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    store_.setChangeObserver([this] { fitToImage(); });
    measureFont();
    fitToImage();
}

HexEditor::~HexEditor() { store_.setChangeObserver(nullptr); }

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

void HexEditor::measureFont()
{
    const QFontMetrics fm(font_);
    charWidth_ = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
    ascent_ = fm.ascent();
    rowHeight_ = fm.height() + 2;
}

void HexEditor::updateGutter()
{
    const Pos n = store_.byteCount();
    const qint64 lastRowStart = n > 0 ? (static_cast<qint64>(n) - 1) / bytesPerRow_ * bytesPerRow_ : 0;
    labelDigits_ = static_cast<int>(toHex(static_cast<std::uint32_t>(lastRowStart), 1).size());
    // "0x", the digits, and one character of space on either side.
    gutterWidth_ = std::max(rowRuleGutter, (labelDigits_ + 4) * charWidth_);
    updatePitch();
}

void HexEditor::updatePitch()
{
    // Two digits and a gap per hex cell. The gap takes up spare width, from half a
    // character to two, so the columns fill the view the row-width rule has sized.
    const int fixed = gutterWidth_ + 3 * (charWidth_ / 2) + bytesPerRow_ * charWidth_;
    const int share = (viewport()->width() - fixed) / bytesPerRow_;
    hexPitch_ = std::clamp(share, 2 * charWidth_ + charWidth_ / 2, 4 * charWidth_);
}

int HexEditor::hexX(int index) const { return gutterWidth_ + charWidth_ / 2 + index * hexPitch_; }

int HexEditor::digitOffset() const { return (hexPitch_ - 2 * charWidth_) / 2; }

int HexEditor::charX(int index) const { return hexX(bytesPerRow_) + charWidth_ / 2 + index * charWidth_; }

qint64 HexEditor::rowCount() const
{
    // In insert mode the append position after the last byte may need a row of its own.
    const qint64 cells = qint64{store_.byteCount()} + (store_.insertMode() ? 1 : 0);
    return (cells + bytesPerRow_ - 1) / bytesPerRow_;
}

Pos HexEditor::lastCaretPosition() const
{
    const Pos n = store_.byteCount();
    return store_.insertMode() ? n : std::max<Pos>(0, n - 1);
}

int HexEditor::visibleRows() const { return std::max(1, (viewport()->height() - rowHeight_) / rowHeight_); }

QRect HexEditor::cellRect(Pos pos, bool charColumn) const
{
    const qint64 row = pos / bytesPerRow_ - topRow();
    const int index = pos % bytesPerRow_;
    const int x = (charColumn ? charX(index) : hexX(index)) - horizontalScrollBar()->value();
    const qint64 y = rowHeight_ + row * rowHeight_;
    const int clampedY = static_cast<int>(std::clamp<qint64>(y, -rowHeight_, viewport()->height() + rowHeight_));
    return {x, clampedY, charColumn ? charWidth_ : hexPitch_, rowHeight_};
}

qint64 HexEditor::topRow() const { return verticalScrollBar()->value(); }

QSize HexEditor::sizeHint() const
{
    return {charX(bytesPerRow_) + charWidth_ / 2 + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
            rowHeight_ * 21 + 2 * frameWidth()};
}

void HexEditor::updateScrollRanges()
{
    const int vis = visibleRows();
    const qint64 rows = rowCount();
    const qint64 maxTop = std::max<qint64>(0, rows - vis);
    verticalScrollBar()->setPageStep(vis);
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qint64>(maxTop, std::numeric_limits<int>::max())));
    const int contentWidth = charX(bytesPerRow_) + charWidth_ / 2;
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth_);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
}

void HexEditor::fitToImage()
{
    // Bytes changed under the view (an undo, a redo, a load, a resize, or the view's
    // own insert or removal): a digit typed before no longer belongs to the byte now
    // under the caret, and caret and selection must stand on bytes the image holds.
    endPendingByte();
    const Pos n = store_.byteCount();
    const Pos lastByte = std::max<Pos>(0, n - 1);
    if (n == 0)
        selecting_ = false;
    // A selection holds bytes only; the caret alone may stand at the append position.
    caret_ = std::clamp<Pos>(caret_, 0, selecting_ ? lastByte : lastCaretPosition());
    anchor_ = std::clamp<Pos>(anchor_, 0, lastByte);
    updateGutter();
    updateScrollRanges();
    viewport()->update();
}

void HexEditor::endPendingByte()
{
    lowNibble_ = false;
    digitPending_ = false;
}

void HexEditor::showNewImage()
{
    selecting_ = false;
    caret_ = 0;
    anchor_ = 0;
    fitToImage();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void HexEditor::setBytesPerRow(int n)
{
    checkBytesPerRow(n);
    if (n == bytesPerRow_)
        return;
    bytesPerRow_ = n;
    updateGutter();
    updateScrollRanges();
    ensureCaretVisible();
    viewport()->update();
}

void HexEditor::redraw() { viewport()->update(); }

void HexEditor::setCharColumnActive(bool on)
{
    charColumn_ = on;
    endPendingByte();
    viewport()->update();
}

// ---- caret and selection ----

void HexEditor::ensureCaretVisible()
{
    const qint64 row = caret_ / bytesPerRow_;
    const qint64 top = topRow();
    const int vis = visibleRows();
    if (row < top)
        verticalScrollBar()->setValue(static_cast<int>(row));
    else if (row >= top + vis)
        verticalScrollBar()->setValue(static_cast<int>(row - vis + 1));

    const int index = caret_ % bytesPerRow_;
    const int left = charColumn_ ? charX(index) : hexX(index);
    const int right = left + (charColumn_ ? charWidth_ : hexPitch_);
    QScrollBar* h = horizontalScrollBar();
    if (left < h->value() + gutterWidth_)
        h->setValue(std::max(0, left - gutterWidth_));
    else if (right > h->value() + viewport()->width())
        h->setValue(right - viewport()->width());
}

void HexEditor::placeCaret(qint64 pos, bool extend)
{
    const Pos n = store_.byteCount();
    if (n == 0 && !store_.insertMode())
        return;
    // A selection holds bytes only; the caret alone may stand at the append position.
    const Pos last = extend ? std::max<Pos>(0, n - 1) : lastCaretPosition();
    const Pos target = static_cast<Pos>(std::clamp<qint64>(pos, 0, last));
    if (extend) {
        if (!selecting_) {
            anchor_ = std::min(caret_, last);
            selecting_ = true;
        }
    } else {
        selecting_ = false;
    }
    caret_ = target;
    endPendingByte();
    ensureCaretVisible();
    viewport()->update();
}

Pos HexEditor::moveCaret(Pos pos, CaretOrigin origin)
{
    const Pos n = store_.byteCount();
    if (n == 0)
        return -1;
    qint64 target = pos;
    switch (origin) {
    case CaretOrigin::Start:
        break;
    case CaretOrigin::Caret:
        target += caret_;
        break;
    case CaretOrigin::LastByte:
        target += n - 1;
        break;
    }
    placeCaret(target, false);
    return caret_;
}

void HexEditor::centerCaretRow()
{
    const qint64 top = qint64{caret_} / bytesPerRow_ - visibleRows() / 2;
    QScrollBar* v = verticalScrollBar();
    v->setValue(static_cast<int>(std::clamp<qint64>(top, 0, v->maximum())));
}

Pos HexEditor::selectionStart() const { return std::min(anchor_, caret_); }

Pos HexEditor::selectionEnd() const { return std::max(anchor_, caret_); }

void HexEditor::setSelection(Pos anchor, Pos caret)
{
    const Pos n = store_.byteCount();
    if (n == 0)
        return;
    anchor_ = std::clamp<Pos>(anchor, 0, n - 1);
    caret_ = std::clamp<Pos>(caret, 0, n - 1);
    selecting_ = true;
    endPendingByte();
    ensureCaretVisible();
    viewport()->update();
}

void HexEditor::clearSelection()
{
    selecting_ = false;
    viewport()->update();
}

bool HexEditor::isSelected(Pos pos) const
{
    return selecting_ && pos >= selectionStart() && pos <= selectionEnd();
}

std::string HexEditor::selectedBytesAsHex() const
{
    if (!selecting_ || store_.empty())
        return {};
    return readHex(store_, selectionStart(), selectionEnd() - selectionStart() + 1);
}

std::string HexEditor::selectedBytesAsText() const
{
    if (!selecting_ || store_.empty())
        return {};
    return readChars(store_, selectionStart(), selectionEnd() - selectionStart() + 1);
}

std::string HexEditor::selectedBytesAs(CopyForm form) const
{
    if (!selecting_ || store_.empty())
        return {};
    const Pos start = selectionStart();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(selectionEnd() - start + 1));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = store_.readByte(start + static_cast<Pos>(i));
    return formatBytes(bytes, form);
}

void HexEditor::selectAll()
{
    if (store_.byteCount() > 0)
        setSelection(0, store_.byteCount() - 1);
}

PastePlace HexEditor::placePaste(std::size_t count) const
{
    const ByteRange selection{selectionStart(), selectionEnd() - selectionStart() + 1};
    return sorvane::placePaste(store_.byteCount(), caret_, selecting_ ? &selection : nullptr, store_.insertMode(),
                               count);
}

void HexEditor::paste(const PastePlace& place, std::span<const std::uint8_t> bytes)
{
    pasteBytes(store_, place, bytes);
    finishEdit(qint64{place.pos} + static_cast<qint64>(bytes.size()));
}

Pos HexEditor::cellToPosition(int col, int row) const
{
    int index = 0;
    if (col > bytesPerRow_)
        index = std::min(col - bytesPerRow_ - 1, bytesPerRow_ - 1);
    else if (col > 0)
        index = col - 1;
    const qint64 dataRow = std::max(row, 1) - 1;
    const qint64 pos = dataRow * bytesPerRow_ + index;
    return static_cast<Pos>(std::min<qint64>(pos, std::numeric_limits<Pos>::max()));
}

QString HexEditor::positionText(Pos pos) const
{
    return QStringLiteral("0x") +
           QString::number(static_cast<quint32>(pos), 16).toUpper().rightJustified(labelDigits_, QLatin1Char('0'));
}

// ---- painting ----

CellColors HexEditor::cellColors(int col, int row, Pos pos) const
{
    // Fixed order: column colours, changed mark, selection, then the hook.
    const int index = (col - 1) % bytesPerRow_;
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
    const Pos n = store_.byteCount();
    const qint64 start = row * bytesPerRow_;
    const int count = static_cast<int>(std::min<qint64>(bytesPerRow_, n - start));
    const int gridRow = static_cast<int>(std::min<qint64>(row + 1, std::numeric_limits<int>::max()));
    const int baseline = y + 1 + ascent_;
    const QColor window = windowColor(*this);

    // Offset gutter; the caret's row stands out.
    const bool caretRow = caret_ / bytesPerRow_ == row;
    painter.fillRect(0, y, gutterWidth_, rowHeight_, caretRow ? currentOffsetBackground(*this) : buttonFaceColor(*this));
    painter.setPen(caretRow ? currentOffsetColor(*this) : QColor(Qt::black));
    painter.drawText(charWidth_, baseline, positionText(static_cast<Pos>(start)));

    const int hexCell = hexPitch_;
    for (int i = 0; i < count; ++i) {
        const Pos pos = static_cast<Pos>(start + i);
        const std::uint8_t b = store_.readByte(pos);

        const CellColors hex = cellColors(i + 1, gridRow, pos);
        const int hx = hexX(i);
        if (hex.background != window) {
            // The background covers the gap after the digits too, so a run of marked
            // bytes reads as one bar.
            painter.fillRect(hx, y, hexCell, rowHeight_, hex.background);
        }
        painter.setPen(hex.text);
        painter.drawStaticText(hx + digitOffset(), y + 1, hexTexts_[b]);

        const CellColors chr = cellColors(bytesPerRow_ + i + 1, gridRow, pos);
        const int cx = charX(i);
        if (chr.background != window)
            painter.fillRect(cx, y, charWidth_, rowHeight_, chr.background);
        painter.setPen(chr.text);
        painter.drawStaticText(cx, y + 1, charTexts_[b]);
    }

    if (!caretRow || (n == 0 && !store_.insertMode()))
        return;
    // The caret: a frame in the active column, a dotted frame on the same byte in the other.
    const int index = caret_ % bytesPerRow_;
    const QColor frame = hasFocus() ? caretFrameColor() : unfocusedCaretFrameColor();
    const QRect hexRect(hexX(index), y, hexCell - 1, rowHeight_ - 1);
    const QRect charRect(charX(index), y, charWidth_ - 1, rowHeight_ - 1);
    const QRect active = charColumn_ ? charRect : hexRect;
    const QRect other = charColumn_ ? hexRect : charRect;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(frame, 1, Qt::DotLine));
    painter.drawRect(other);
    if (store_.insertMode()) {
        // Insert mode: a bar before the byte (or before the low digit when it is next).
        const int x = charColumn_ ? charRect.left() : hexX(index) + digitOffset() + (lowNibble_ ? charWidth_ : 0);
        painter.fillRect(x - 1, y, 2, rowHeight_, frame);
    } else {
        painter.setPen(QPen(frame, 1));
        painter.drawRect(active);
        if (!charColumn_ && lowNibble_) {
            // The next digit goes into the low half: underline it.
            const int x = hexX(index) + digitOffset() + charWidth_;
            painter.fillRect(x, y + rowHeight_ - 3, charWidth_, 2, frame);
        }
    }
}

void HexEditor::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    prepareTexts();
    painter.setFont(font_);
    const QRect area = event->rect();
    painter.fillRect(area, windowColor(*this));
    painter.translate(-horizontalScrollBar()->value(), 0);
    const int xShift = horizontalScrollBar()->value();

    // Rows: only those that meet the paint rectangle.
    if (area.bottom() >= rowHeight_) {
        painter.save();
        painter.setClipRect(QRect(xShift, rowHeight_, viewport()->width(), viewport()->height() - rowHeight_));
        const qint64 top = topRow();
        const qint64 rows = rowCount();
        const int first = std::max(0, (area.top() - rowHeight_) / rowHeight_);
        const int last = (area.bottom() - rowHeight_) / rowHeight_;
        for (int v = first; v <= last && top + v < rows; ++v)
            paintRow(painter, top + v, rowHeight_ + v * rowHeight_);
        painter.restore();
    }

    // Header row: the byte index within the row above each column.
    if (area.top() < rowHeight_) {
        painter.fillRect(xShift, 0, viewport()->width(), rowHeight_, buttonFaceColor(*this));
        painter.setPen(buttonTextColor(*this));
        for (int i = 0; i < bytesPerRow_; ++i) {
            painter.drawStaticText(hexX(i) + digitOffset(), 1, hexTexts_[static_cast<std::size_t>(i & 255)]);
            painter.drawStaticText(charX(i), 1, charTexts_[static_cast<unsigned char>(toHex(static_cast<std::uint32_t>(i & 15), 1)[0])]);
        }
    }

    if (hasFocus()) {
        // Focus frame: a thin line round the view while it has the keyboard.
        painter.resetTransform();
        painter.setClipping(false);
        painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

void HexEditor::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updatePitch();
    updateScrollRanges();
}

void HexEditor::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void HexEditor::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    endPendingByte();
    viewport()->update();
}

void HexEditor::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
}

// ---- input ----

bool HexEditor::focusNextPrevChild(bool /*next*/)
{
    // Tab switches between the hex and the character column instead of leaving the control.
    return false;
}

HexEditor::HitResult HexEditor::hitTest(const QPoint& point) const
{
    const int x = point.x() + horizontalScrollBar()->value();
    const qint64 visibleRow =
        point.y() < rowHeight_ ? -1 : std::min<qint64>((point.y() - rowHeight_) / rowHeight_, visibleRows());
    const qint64 row = std::max<qint64>(0, topRow() + visibleRow);

    HitResult hit{0, false, false};
    int index = 0;
    if (x >= charX(0) - charWidth_ / 2) {
        hit.charColumn = true;
        index = (x - charX(0)) / charWidth_;
    } else if (x >= hexX(0)) {
        const int offset = x - hexX(0);
        index = offset / hexPitch_;
        hit.lowNibble = offset % hexPitch_ >= digitOffset() + charWidth_;
    }
    index = std::clamp(index, 0, bytesPerRow_ - 1);
    const qint64 pos = row * bytesPerRow_ + index;
    const Pos n = store_.byteCount();
    hit.pos = static_cast<Pos>(std::clamp<qint64>(pos, 0, std::max<Pos>(0, n - 1)));
    if (pos > n - 1)
        hit.lowNibble = false;
    return hit;
}

void HexEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || store_.empty()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->position().y() < rowHeight_)  // the header row holds no bytes
        return;
    const HitResult hit = hitTest(event->position().toPoint());
    charColumn_ = hit.charColumn;
    if (event->modifiers() & Qt::ShiftModifier) {
        placeCaret(hit.pos, true);
    } else {
        placeCaret(hit.pos, false);
        anchor_ = hit.pos;
        lowNibble_ = hit.lowNibble;  // on a low half the next digit goes there
        dragging_ = true;
    }
    viewport()->update();
}

void HexEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const HitResult hit = hitTest(event->position().toPoint());
    if (hit.pos == caret_ && (selecting_ || hit.pos == anchor_))
        return;
    const Pos anchor = anchor_;
    placeCaret(hit.pos, false);
    anchor_ = anchor;
    selecting_ = true;
    viewport()->update();
}

void HexEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    emit clicked();
}

void HexEditor::removeRange(Pos pos, Pos count, Pos caretAfter)
{
    store_.removeBytes(pos, count);
    finishEdit(caretAfter);
}

void HexEditor::finishEdit(qint64 caretAfter)
{
    selecting_ = false;
    endPendingByte();
    lastEditJoin_ = StepJoin::Separate;
    caret_ = static_cast<Pos>(std::clamp<qint64>(caretAfter, 0, lastCaretPosition()));
    ensureCaretVisible();
    viewport()->update();
    emit changed();
}

void HexEditor::removeSelection()
{
    if (!selecting_ || !store_.insertMode() || store_.empty())
        return;
    removeRange(selectionStart(), selectionEnd() - selectionStart() + 1, selectionStart());
}

bool HexEditor::typeCharacter(const QString& text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    const Pos n = store_.byteCount();
    const bool inserting = store_.insertMode();
    if (!inserting && n == 0)
        return false;

    if (charColumn_) {
        // One byte per character, its Latin-1 code; anything else has no byte and is refused.
        const char16_t code = c.unicode();
        if (code < 32 || code > 255)
            return false;
        const auto b = static_cast<std::uint8_t>(code);
        if (inserting) {
            store_.insertBytes(caret_, std::span<const std::uint8_t>(&b, 1));
            caret_ = caret_ + 1;
        } else {
            store_.writeByte(caret_, b);
            store_.setByteChanged(caret_, true);
            caret_ = std::min<Pos>(caret_ + 1, n - 1);
        }
        endPendingByte();
        lastEditJoin_ = StepJoin::Separate;
    } else {
        const int digit = hexDigitOf(c);
        if (digit < 0)
            return false;
        // The second digit of a byte whose first one was typed just before.
        const bool completesByte = lowNibble_ && digitPending_;
        if (inserting && !lowNibble_) {
            const auto b = static_cast<std::uint8_t>(digit << 4);
            store_.insertBytes(caret_, std::span<const std::uint8_t>(&b, 1));
            lowNibble_ = true;
        } else {
            if (!store_.holds(caret_, 1)) {  // no byte under the caret to type into
                endPendingByte();
                return false;
            }
            store_.writeByte(caret_, replaceNibble(store_.readByte(caret_), lowNibble_ ? Nibble::Low : Nibble::High, digit));
            if (!inserting)
                store_.setByteChanged(caret_, true);
            if (!lowNibble_) {
                lowNibble_ = true;
            } else {
                lowNibble_ = false;
                caret_ = std::min<Pos>(caret_ + 1, lastCaretPosition());
            }
        }
        digitPending_ = lowNibble_;
        lastEditJoin_ = completesByte ? StepJoin::SameByte : StepJoin::Separate;
    }
    selecting_ = false;
    ensureCaretVisible();
    viewport()->update();
    emit changed();
    return true;
}

void HexEditor::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const Pos n = store_.byteCount();
    const qint64 bpr = bytesPerRow_;
    const qint64 rowStart = caret_ / bpr * bpr;

    switch (event->key()) {
    case Qt::Key_Left:
        if (!shift && !charColumn_ && lowNibble_) {
            endPendingByte();
            viewport()->update();
        } else {
            placeCaret(qint64{caret_} - 1, shift);
        }
        return;
    case Qt::Key_Right:
        placeCaret(qint64{caret_} + 1, shift);
        return;
    case Qt::Key_Up:
        if (caret_ >= bpr)
            placeCaret(caret_ - bpr, shift);
        return;
    case Qt::Key_Down:
        if (caret_ + bpr < n)
            placeCaret(caret_ + bpr, shift);
        else if (rowStart + bpr < n)  // a short last row: land on its last byte
            placeCaret(n - 1, shift);
        return;
    case Qt::Key_PageUp:
        verticalScrollBar()->setValue(static_cast<int>(std::max<qint64>(0, topRow() - visibleRows())));
        placeCaret(caret_ - bpr * visibleRows(), shift);
        return;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(static_cast<int>(
            std::min<qint64>(verticalScrollBar()->maximum(), topRow() + visibleRows())));
        placeCaret(std::min<qint64>(caret_ + bpr * visibleRows(), qint64{n} - 1), shift);
        return;
    case Qt::Key_Home:
        placeCaret(ctrl ? 0 : rowStart, shift);
        return;
    case Qt::Key_End:
        placeCaret(ctrl ? qint64{lastCaretPosition()} : rowStart + bpr - 1, shift);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        setCharColumnActive(!charColumn_);
        ensureCaretVisible();
        return;
    case Qt::Key_Escape:
        if (selecting_) {
            clearSelection();
            return;
        }
        break;
    case Qt::Key_A:
        if (ctrl && n > 0) {
            selectAll();
            return;
        }
        break;
    case Qt::Key_Insert:
        if (event->modifiers() == Qt::NoModifier) {
            store_.setInsertMode(!store_.insertMode());
            endPendingByte();
            // Leaving insert mode takes the caret off the append position.
            caret_ = std::min(caret_, lastCaretPosition());
            updateScrollRanges();
            ensureCaretVisible();
            viewport()->update();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (n > 0 && (store_.insertMode() || ctrl)) {
            if (selecting_ && store_.insertMode())
                removeSelection();
            else if (caret_ < n)  // at the append position there is nothing to delete
                removeRange(caret_, 1, caret_);
        }
        return;
    case Qt::Key_Backspace:
        if (n > 0 && store_.insertMode()) {
            emit keyPressed(event->text());
            if (selecting_)
                removeSelection();
            else if (caret_ > 0)
                removeRange(caret_ - 1, 1, caret_ - 1);
        } else {
            placeCaret(qint64{caret_} - 1, false);
        }
        return;
    default:
        break;
    }

    const QString text = event->text();
    if (!text.isEmpty() && !ctrl && !(event->modifiers() & Qt::AltModifier) && text.front().unicode() >= 32) {
        emit keyPressed(text);
        if (!typeCharacter(text))
            QApplication::beep();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void HexEditor::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    emit keyReleased(event->key());
}

}  // namespace sorvane
