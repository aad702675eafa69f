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
    fitGeometry();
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
    geometry_.setFont(fm.horizontalAdvance(QLatin1Char('0')), fm.ascent(), fm.height());
}

void HexEditor::fitGeometry()
{
    geometry_.setViewSize(viewport()->width(), viewport()->height());
    geometry_.fitGutter(store_.byteCount());
}

int HexEditor::visibleRows() const { return geometry_.visibleRows(); }

QRect HexEditor::cellRect(Pos pos, bool charColumn) const
{
    return geometry_.cellRect(pos, charColumn, topRow(), horizontalScrollBar()->value());
}

qint64 HexEditor::topRow() const { return verticalScrollBar()->value(); }

QSize HexEditor::sizeHint() const
{
    return {geometry_.contentWidth() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
            geometry_.rowHeight() * 21 + 2 * frameWidth()};
}

void HexEditor::updateScrollRanges()
{
    const int vis = visibleRows();
    const qint64 maxTop = std::max<qint64>(0, rowCount() - vis);
    verticalScrollBar()->setPageStep(vis);
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qint64>(maxTop, std::numeric_limits<int>::max())));
    const int width = viewport()->width();
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(geometry_.charWidth());
    horizontalScrollBar()->setRange(0, std::max(0, geometry_.contentWidth() - width));
}

void HexEditor::fitToImage()
{
    // Bytes changed under the view (an undo, a redo, a load, a resize, or the view's
    // own insert or removal): a digit typed before no longer belongs to the byte now
    // under the caret, and caret and selection must stand on bytes the image holds.
    fitCaret(caret_, selection_, caretLimits());
    fitGeometry();
    updateScrollRanges();
    viewport()->update();
}

void HexEditor::showNewImage()
{
    selection_ = HexSelection();
    caret_.setPosition(0);
    fitToImage();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void HexEditor::setBytesPerRow(int n)
{
    checkBytesPerRow(n);
    if (n == geometry_.bytesPerRow())
        return;
    geometry_.setBytesPerRow(n);
    fitGeometry();
    updateScrollRanges();
    ensureCaretVisible();
    viewport()->update();
}

void HexEditor::redraw() { viewport()->update(); }

void HexEditor::setCharColumnActive(bool on)
{
    caret_.setCharColumn(on);
    caret_.endPendingByte();
    viewport()->update();
}

// ---- caret and selection ----

void HexEditor::ensureCaretVisible()
{
    const Pos at = caret_.position();
    verticalScrollBar()->setValue(static_cast<int>(geometry_.topRowShowing(at, topRow())));
    QScrollBar* h = horizontalScrollBar();
    h->setValue(geometry_.xShiftShowing(at, caret_.charColumn(), h->value()));
}

void HexEditor::placeCaret(qint64 pos, bool extend)
{
    if (!sorvane::placeCaret(caret_, selection_, caretLimits(), pos, extend))
        return;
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
        target += caret_.position();
        break;
    case CaretOrigin::LastByte:
        target += n - 1;
        break;
    }
    placeCaret(target, false);
    return caret_.position();
}

void HexEditor::centerCaretRow()
{
    const qint64 top = qint64{caret_.position()} / geometry_.bytesPerRow() - visibleRows() / 2;
    QScrollBar* v = verticalScrollBar();
    v->setValue(static_cast<int>(std::clamp<qint64>(top, 0, v->maximum())));
}

void HexEditor::setSelection(Pos anchor, Pos caret)
{
    const Pos n = store_.byteCount();
    if (n == 0)
        return;
    selection_.select(std::clamp<Pos>(anchor, 0, n - 1));
    caret_.setPosition(std::clamp<Pos>(caret, 0, n - 1));
    caret_.endPendingByte();
    ensureCaretVisible();
    viewport()->update();
}

void HexEditor::clearSelection()
{
    selection_.clear();
    viewport()->update();
}

std::string HexEditor::selectedBytesAsHex() const
{
    if (!hasSelection() || store_.empty())
        return {};
    return readHex(store_, selectionStart(), selection_.count(caret_.position()));
}

std::string HexEditor::selectedBytesAsText() const
{
    if (!hasSelection() || store_.empty())
        return {};
    return readChars(store_, selectionStart(), selection_.count(caret_.position()));
}

std::string HexEditor::selectedBytesAs(CopyForm form) const
{
    if (!hasSelection() || store_.empty())
        return {};
    const Pos start = selectionStart();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(selection_.count(caret_.position())));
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
    const ByteRange selection{selectionStart(), selection_.count(caret_.position())};
    return sorvane::placePaste(store_.byteCount(), caret_.position(), hasSelection() ? &selection : nullptr,
                               store_.insertMode(), count);
}

void HexEditor::paste(const PastePlace& place, std::span<const std::uint8_t> bytes)
{
    pasteBytes(store_, place, bytes);
    finishEdit(qint64{place.pos} + static_cast<qint64>(bytes.size()));
}

Pos HexEditor::cellToPosition(int col, int row) const { return geometry_.cellToPosition(col, row); }

QString HexEditor::positionText(Pos pos) const
{
    return QStringLiteral("0x") + QString::number(static_cast<quint32>(pos), 16)
                                      .toUpper()
                                      .rightJustified(geometry_.labelDigits(), QLatin1Char('0'));
}

// ---- painting ----

CellColors HexEditor::cellColors(int col, int row, Pos pos) const
{
    // Fixed order: column colours, changed mark, selection, then the hook.
    const int index = (col - 1) % geometry_.bytesPerRow();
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
    const HexGeometry& g = geometry_;
    const int bytesPerRow = g.bytesPerRow();
    const Pos n = store_.byteCount();
    const qint64 start = row * bytesPerRow;
    const int count = static_cast<int>(std::min<qint64>(bytesPerRow, n - start));
    const int gridRow = static_cast<int>(std::min<qint64>(row + 1, std::numeric_limits<int>::max()));
    const QColor window = windowColor(*this);

    // Offset gutter; the caret's row stands out.
    const bool caretRow = caret_.position() / bytesPerRow == row;
    painter.fillRect(0, y, g.gutterWidth(), g.rowHeight(),
                     caretRow ? currentOffsetBackground(*this) : buttonFaceColor(*this));
    painter.setPen(caretRow ? currentOffsetColor(*this) : QColor(Qt::black));
    painter.drawText(g.charWidth(), y + 1 + g.ascent(), positionText(static_cast<Pos>(start)));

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

    if (caretRow && (n > 0 || store_.insertMode()))
        paintCaret(painter, y);
}

// A frame in the active column, a dotted frame on the same byte in the other.
void HexEditor::paintCaret(QPainter& painter, int y) const
{
    const HexGeometry& g = geometry_;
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
    const HexGeometry& g = geometry_;
    painter.fillRect(xShift, 0, viewport()->width(), g.rowHeight(), buttonFaceColor(*this));
    painter.setPen(buttonTextColor(*this));
    for (int i = 0; i < g.bytesPerRow(); ++i) {
        painter.drawStaticText(g.hexX(i) + g.digitOffset(), 1, hexTexts_[static_cast<std::size_t>(i & 255)]);
        painter.drawStaticText(g.charX(i), 1,
                               charTexts_[static_cast<unsigned char>(toHex(static_cast<std::uint32_t>(i & 15), 1)[0])]);
    }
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
    const int rowHeight = geometry_.rowHeight();

    // Rows: only those that meet the paint rectangle.
    if (area.bottom() >= rowHeight) {
        painter.save();
        painter.setClipRect(QRect(xShift, rowHeight, viewport()->width(), viewport()->height() - rowHeight));
        const qint64 top = topRow();
        const qint64 rows = rowCount();
        const int first = std::max(0, (area.top() - rowHeight) / rowHeight);
        const int last = (area.bottom() - rowHeight) / rowHeight;
        for (int v = first; v <= last && top + v < rows; ++v)
            paintRow(painter, top + v, geometry_.rowY(v));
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

void HexEditor::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    geometry_.setViewSize(viewport()->width(), viewport()->height());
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
    caret_.endPendingByte();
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

HexHit HexEditor::hitTest(const QPoint& point) const
{
    return geometry_.hitTest(point, topRow(), horizontalScrollBar()->value(), store_.byteCount());
}

void HexEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || store_.empty()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->position().y() < geometry_.rowHeight())  // the header row holds no bytes
        return;
    const HexHit hit = hitTest(event->position().toPoint());
    caret_.setCharColumn(hit.charColumn);
    if (event->modifiers() & Qt::ShiftModifier) {
        placeCaret(hit.pos, true);
    } else {
        placeCaret(hit.pos, false);
        selection_.setAnchor(hit.pos);
        caret_.aimAtLowNibble(hit.lowNibble);  // on a low half the next digit goes there
        dragging_ = true;
    }
    viewport()->update();
}

void HexEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const HexHit hit = hitTest(event->position().toPoint());
    if (hit.pos == caret_.position() && (hasSelection() || hit.pos == selection_.anchor()))
        return;
    const Pos anchor = selection_.anchor();
    placeCaret(hit.pos, false);
    selection_.select(anchor);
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
    selection_.clear();
    caret_.endPendingByte();
    lastEditJoin_ = StepJoin::Separate;
    caret_.setPosition(static_cast<Pos>(std::clamp<qint64>(caretAfter, 0, caretLimits().last())));
    ensureCaretVisible();
    viewport()->update();
    emit changed();
}

void HexEditor::removeSelection()
{
    if (!hasSelection() || !store_.insertMode() || store_.empty())
        return;
    removeRange(selectionStart(), selection_.count(caret_.position()), selectionStart());
}

bool HexEditor::typeCharacter(const QString& text)
{
    if (text.size() != 1 || (!store_.insertMode() && store_.empty()))
        return false;
    const QChar c = text.front();
    return caret_.charColumn() ? typeLatin1(c.unicode()) : typeHexDigit(hexDigitOf(c));
}

// One byte per character, its Latin-1 code; anything else has no byte and is refused.
bool HexEditor::typeLatin1(char16_t code)
{
    if (code < 32 || code > 255)
        return false;
    const auto b = static_cast<std::uint8_t>(code);
    const Pos at = caret_.position();
    if (store_.insertMode()) {
        store_.insertBytes(at, std::span<const std::uint8_t>(&b, 1));
        caret_.setPosition(at + 1);
    } else {
        store_.writeByte(at, b);
        store_.setByteChanged(at, true);
        caret_.setPosition(std::min<Pos>(at + 1, store_.byteCount() - 1));
    }
    caret_.endPendingByte();
    lastEditJoin_ = StepJoin::Separate;
    finishTyping();
    return true;
}

bool HexEditor::typeHexDigit(int digit)
{
    if (digit < 0)
        return false;
    const Pos at = caret_.position();
    const bool inserting = store_.insertMode();
    // The second digit of a byte whose first one was typed just before.
    const bool completesByte = caret_.lowNibble() && caret_.digitPending();
    if (inserting && !caret_.lowNibble()) {
        const auto b = static_cast<std::uint8_t>(digit << 4);
        store_.insertBytes(at, std::span<const std::uint8_t>(&b, 1));
    } else {
        if (!store_.holds(at, 1)) {  // no byte under the caret to type into
            caret_.endPendingByte();
            return false;
        }
        const Nibble half = caret_.lowNibble() ? Nibble::Low : Nibble::High;
        store_.writeByte(at, replaceNibble(store_.readByte(at), half, digit));
        if (!inserting)
            store_.setByteChanged(at, true);
    }
    caret_.digitTyped(caretLimits().last());
    lastEditJoin_ = completesByte ? StepJoin::SameByte : StepJoin::Separate;
    finishTyping();
    return true;
}

void HexEditor::finishTyping()
{
    selection_.clear();
    ensureCaretVisible();
    viewport()->update();
    emit changed();
}

void HexEditor::step(CaretStep step, bool extend)
{
    const int pageRows = visibleRows();
    const auto target = caretTarget(step, caret_.position(), caretLimits(), geometry_.bytesPerRow(), pageRows);
    // A page step scrolls by a page first, then the caret follows.
    QScrollBar* v = verticalScrollBar();
    if (step == CaretStep::PageUp)
        v->setValue(static_cast<int>(std::max<qint64>(0, topRow() - pageRows)));
    else if (step == CaretStep::PageDown)
        v->setValue(static_cast<int>(std::min<qint64>(v->maximum(), topRow() + pageRows)));
    if (target)
        placeCaret(*target, extend);
}

void HexEditor::toggleInsertMode()
{
    store_.setInsertMode(!store_.insertMode());
    caret_.endPendingByte();
    // Leaving insert mode takes the caret off the append position.
    caret_.setPosition(std::min(caret_.position(), caretLimits().last()));
    updateScrollRanges();
    ensureCaretVisible();
    viewport()->update();
}

void HexEditor::deleteAtCaret()
{
    if (hasSelection() && store_.insertMode())
        removeSelection();
    else if (caret_.position() < store_.byteCount())  // at the append position there is nothing to delete
        removeRange(caret_.position(), 1, caret_.position());
}

void HexEditor::backspace(const QString& text)
{
    if (store_.empty() || !store_.insertMode()) {
        placeCaret(qint64{caret_.position()} - 1, false);
        return;
    }
    emit keyPressed(text);
    if (hasSelection())
        removeSelection();
    else if (caret_.position() > 0)
        removeRange(caret_.position() - 1, 1, caret_.position() - 1);
}

bool HexEditor::perform(const KeyBinding& binding, QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (binding.action) {
    case HexAction::Move:
        if (binding.step == CaretStep::Left && !shift && !caret_.charColumn() && caret_.lowNibble()) {
            caret_.endPendingByte();  // Left from the low half goes back to the high half
            viewport()->update();
        } else {
            step(binding.step, shift);
        }
        return true;
    case HexAction::SwitchColumn:
        setCharColumnActive(!caret_.charColumn());
        ensureCaretVisible();
        return true;
    case HexAction::ClearSelection:
        if (!hasSelection())
            return false;
        clearSelection();
        return true;
    case HexAction::SelectAll:
        selectAll();
        return !store_.empty();
    case HexAction::ToggleInsert: toggleInsertMode(); return true;
    case HexAction::Delete:
        if (!store_.empty() && (store_.insertMode() || event->modifiers() & Qt::ControlModifier))
            deleteAtCaret();
        return true;
    case HexAction::Backspace: backspace(event->text()); return true;
    }
    return false;
}

void HexEditor::keyPressEvent(QKeyEvent* event)
{
    if (const auto binding = hexKeyBinding(event->key(), event->modifiers()); binding && perform(*binding, event))
        return;
    const QString text = event->text();
    const bool ctrlOrAlt = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!text.isEmpty() && !ctrlOrAlt && text.front().unicode() >= 32) {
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
