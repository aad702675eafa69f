/*
 * Implements the hex view widget: it keeps the geometry, the caret and the selection in step with
 * the ByteStore and turns mouse and keyboard input into caret moves and edits. The store's change
 * observer calls fitToImage, which refits caret, selection, gutter and scroll ranges after any
 * change of the bytes. Key presses are looked up in the key bindings and run by perform; unbound
 * printable text goes to the typing helpers. Edits the view makes itself end in finishEdit, which
 * clears the selection and the pending digit, places the caret and emits changed. The geometry's
 * view size is refreshed lazily by geometry(), since a hidden view may be resized before its
 * resize event arrives.
 */
#include "hexview/hexeditor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "hexview/hextyping.h"
#include "hexview/rowwidth.h"
#include "image/bytetext.h"
#include "image/imageops.h"

namespace sorvane {

namespace {

int hexDigitOf(QChar c)
{
    // Only ASCII code units reach hexDigitValue; a wider character such as U+0141 would otherwise
    // be cut to 0x41 and read as the digit A.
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
    // The vertical scroll bar's value is the index of the top data row, so one step scrolls one
    // row.
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // The observer holds a raw this; the destructor removes it so the store never calls into a
    // destroyed view.
    store_.setChangeObserver([this] { fitToImage(); });
    // The font is measured before the geometry is fitted, so the view size and gutter are fitted
    // against this font's metrics.
    measureFont();
    fitGeometry();
    fitToImage();
}

HexEditor::~HexEditor() { store_.setChangeObserver(nullptr); }

void HexEditor::measureFont()
{
    const QFontMetrics fm(font_);
    // The advance of '0' serves as the width of every character cell, which holds only because the
    // font is fixed-width.
    geometry_.setFont(fm.horizontalAdvance(QLatin1Char('0')), fm.ascent(), fm.height());
}

void HexEditor::fitGeometry()
{
    geometry_.setViewSize(viewport()->width(), viewport()->height());
    // The gutter's width is fitted to the image's length, so it must be refitted whenever the byte
    // count changes.
    geometry_.fitGutter(store_.byteCount());
}

// The geometry with the view's size as it is now: a hidden view's size may change
// before its resize event arrives (that waits until it is shown).
const HexGeometry& HexEditor::geometry() const
{
    const QSize size = viewport()->size();
    if (size.width() != geometry_.viewWidth() || size.height() != geometry_.viewHeight())
        geometry_.setViewSize(size.width(), size.height());
    return geometry_;
}

int HexEditor::visibleRows() const { return geometry().visibleRows(); }

QRect HexEditor::cellRect(Pos pos, bool charColumn) const
{
    return geometry().cellRect(pos, charColumn, topRow(), horizontalScrollBar()->value());
}

qint64 HexEditor::topRow() const { return verticalScrollBar()->value(); }

QSize HexEditor::sizeHint() const
{
    return {geometry().contentWidth() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
            geometry().rowHeight() * 21 + 2 * frameWidth()};
}

int HexEditor::widthForWholeRow(int n) const
{
    // Works on a copy, so the live geometry keeps its own bytes per row.
    HexGeometry row = geometry();
    row.setBytesPerRow(n);
    row.fitGutter(store_.byteCount());
    return row.wholeRowWidth() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

void HexEditor::updateScrollRanges()
{
    const int vis = visibleRows();
    // For example, 100 rows with 30 visible give a range of 0..70, so the last page is full; the
    // maximum is cut to int because QScrollBar holds int values.
    const qint64 maxTop = std::max<qint64>(0, rowCount() - vis);
    verticalScrollBar()->setPageStep(vis);
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qint64>(maxTop, std::numeric_limits<int>::max())));
    const int width = viewport()->width();
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(geometry().charWidth());
    // The horizontal range is how far the content is wider than the viewport, 0 when it fits.
    horizontalScrollBar()->setRange(0, std::max(0, geometry().contentWidth() - width));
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
    // The selection and caret are reset before fitToImage so the refit sees no stale anchor; the
    // scroll bars are set after it, once their ranges match the new image.
    selection_ = HexSelection();
    caret_.setPosition(0);
    fitToImage();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void HexEditor::setBytesPerRow(int n)
{
    // Throws before anything changes, so a bad value leaves the old layout in place.
    checkBytesPerRow(n);
    if (n == geometry().bytesPerRow())
        return;
    geometry_.setBytesPerRow(n);
    fitGeometry();
    updateScrollRanges();
    // A new row width moves every byte to another row and column, so the caret may now lie outside
    // the view.
    ensureCaretVisible();
    viewport()->update();
}

void HexEditor::redraw() { viewport()->update(); }

void HexEditor::setCharColumnActive(bool on)
{
    caret_.setCharColumn(on);
    // A digit typed in one column must not be completed from the other.
    caret_.endPendingByte();
    viewport()->update();
}

// ---- caret and selection ----

void HexEditor::ensureCaretVisible()
{
    const Pos at = caret_.position();
    verticalScrollBar()->setValue(static_cast<int>(geometry().topRowShowing(at, topRow())));
    QScrollBar* h = horizontalScrollBar();
    h->setValue(geometry().xShiftShowing(at, caret_.charColumn(), h->value()));
}

void HexEditor::placeCaret(qint64 pos, bool extend)
{
    // Nothing to scroll or redraw when the caret could not be placed (empty image outside insert
    // mode).
    if (!sorvane::placeCaret(caret_, selection_, caretLimits(), pos, extend))
        return;
    ensureCaretVisible();
    viewport()->update();
}

// For example, with 10 bytes, LastByte and pos -2 give target 7; Caret with pos 5 and the caret on
// 3 gives 8. The target is then clamped by placeCaret, and in an empty image the call returns -1
// even in insert mode.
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
    // For example, 16 bytes per row, caret 400 and 10 visible rows give row 25 and top 20, then
    // clamped into the scroll range.
    const qint64 top = qint64{caret_.position()} / geometry().bytesPerRow() - visibleRows() / 2;
    QScrollBar* v = verticalScrollBar();
    v->setValue(static_cast<int>(std::clamp<qint64>(top, 0, v->maximum())));
}

void HexEditor::setSelection(Pos anchor, Pos caret)
{
    const Pos n = store_.byteCount();
    if (n == 0)
        return;
    // Both ends are clamped into the bytes only, never the append position, since a selection
    // holds bytes only.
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

std::optional<ByteRange> HexEditor::selectedRange() const
{
    if (!hasSelection() || store_.empty())
        return std::nullopt;
    return ByteRange{selectionStart(), selection_.count(caret_.position())};
}

void HexEditor::selectAll()
{
    if (store_.byteCount() > 0)
        setSelection(0, store_.byteCount() - 1);
}

PastePlace HexEditor::placePaste(std::size_t count) const
{
    // The range is built even without a selection but passed on only when one exists.
    const ByteRange selection{selectionStart(), selection_.count(caret_.position())};
    return sorvane::placePaste(store_.byteCount(), caret_.position(), hasSelection() ? &selection : nullptr,
                               store_.insertMode(), count);
}

void HexEditor::paste(const PastePlace& place, ImageBytes bytes)
{
    // Computed before the call, because bytes is moved into pasteBytes and its size is unusable
    // afterwards.
    const qint64 caretAfter = qint64{place.pos} + static_cast<qint64>(bytes.size());
    pasteBytes(store_, place, std::move(bytes));
    finishEdit(caretAfter);
}

Pos HexEditor::cellToPosition(int col, int row) const { return geometry().cellToPosition(col, row); }

QString HexEditor::positionText(Pos pos) const
{
    // For example, position 255 with 8 label digits gives 0x000000FF.
    return QStringLiteral("0x") + QString::number(static_cast<quint32>(pos), 16)
                                      .toUpper()
                                      .rightJustified(geometry().labelDigits(), QLatin1Char('0'));
}

void HexEditor::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Sets geometry_ directly: the resize event carries the new size, so the lazy refresh in
    // geometry() is not needed here.
    geometry_.setViewSize(viewport()->width(), viewport()->height());
    updateScrollRanges();
    // A view made lower (a scroll bar come up under it, a smaller window) that now
    // cuts the caret's row, or hides the row just below those shown, brings it
    // back into full view; a caret scrolled further away stays where it is.
    const qint64 caretRow = caret_.position() / bytesPerRow();
    // The upper bound includes the row just below the visible ones; with top 10 and 20 visible
    // rows, caret rows 10 to 30 are brought back into view.
    if (caretRow >= topRow() && caretRow <= topRow() + visibleRows())
        verticalScrollBar()->setValue(static_cast<int>(geometry_.topRowShowing(caret_.position(), topRow())));
}

void HexEditor::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void HexEditor::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The next digit after focus returns starts a byte of its own rather than finishing one typed
    // before.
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
    return geometry().hitTest(point, topRow(), horizontalScrollBar()->value(), store_.byteCount());
}

void HexEditor::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and any click in an empty image, go to the scroll area unhandled.
    if (event->button() != Qt::LeftButton || store_.empty()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->position().y() < geometry().rowHeight())  // the header row holds no bytes
        return;
    const HexHit hit = hitTest(event->position().toPoint());
    caret_.setCharColumn(hit.charColumn);
    // Shift extends the selection from its anchor; a plain click drops it and starts a drag
    // anchored on the clicked byte.
    if (event->modifiers() & Qt::ShiftModifier) {
        placeCaret(hit.pos, true);
    } else {
        placeCaret(hit.pos, false);
        selection_.setAnchor(hit.pos);
        // Set after placeCaret, which resets the pending digit and with it the low half.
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
    // Nothing changes while the pointer stays on the caret's byte, once a selection exists or
    // while it is still on the anchor; this keeps a click without movement from selecting one
    // byte.
    if (hit.pos == caret_.position() && (hasSelection() || hit.pos == selection_.anchor()))
        return;
    // placeCaret without extend drops the selection, so the anchor is read first and the selection
    // is set again from it.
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
    // The limits are read after the edit, so they reflect the new length: with 10 bytes, a
    // caretAfter of 12 becomes 10 in insert mode and 9 in overwrite mode.
    caret_.setPosition(static_cast<Pos>(std::clamp<qint64>(caretAfter, 0, caretLimits().last())));
    ensureCaretVisible();
    viewport()->update();
    emit changed();
}

void HexEditor::removeSelection()
{
    if (!hasSelection() || !store_.insertMode() || store_.empty())
        return;
    // The caret goes to where the selection began; the bytes after it move up into that place.
    removeRange(selectionStart(), selection_.count(caret_.position()), selectionStart());
}

bool HexEditor::typeCharacter(const QString& text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    // Either helper gives nullopt when it does not accept the key; a non-hex character gives -1
    // here and is refused.
    const std::optional<StepJoin> join =
        caret_.charColumn() ? typeLatin1(store_, caret_, c.unicode()) : typeHexDigit(store_, caret_, hexDigitOf(c));
    if (!join)
        return false;
    // No finishEdit: the typing helpers have already moved the caret and set the pending digit.
    lastEditJoin_ = *join;
    selection_.clear();
    ensureCaretVisible();
    viewport()->update();
    emit changed();
    return true;
}

void HexEditor::step(CaretStep step, bool extend)
{
    const int pageRows = visibleRows();
    const auto target = caretTarget(step, caret_.position(), caretLimits(), geometry().bytesPerRow(), pageRows);
    // A page step scrolls by a page first, then the caret follows.
    QScrollBar* v = verticalScrollBar();
    // The scroll comes first; placeCaret then scrolls again only if the caret's new row is still
    // out of view.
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
    // Without a selection, or in overwrite mode (reached only with Ctrl), one byte at the caret is
    // removed.
    if (hasSelection() && store_.insertMode())
        removeSelection();
    else if (caret_.position() < store_.byteCount())  // at the append position there is nothing to delete
        removeRange(caret_.position(), 1, caret_.position());
}

void HexEditor::backspace(const QString& text)
{
    // Outside insert mode Backspace only moves left; at position 0 placeCaret clamps -1 back to 0.
    if (store_.empty() || !store_.insertMode()) {
        placeCaret(qint64{caret_.position()} - 1, false);
        return;
    }
    // keyPressed is emitted only on the path that may edit.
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
        // Left from the low half of a hex cell, without Shift, returns to the high half of the
        // same byte instead of moving.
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
        // In an empty image the key counts as not handled and goes on as text or to the scroll
        // area.
        return !store_.empty();
    case HexAction::ToggleInsert: toggleInsertMode(); return true;
    case HexAction::Delete:
        // In overwrite mode Delete removes a byte only with Ctrl; either way the key is consumed.
        if (!store_.empty() && (store_.insertMode() || event->modifiers() & Qt::ControlModifier))
            deleteAtCaret();
        return true;
    case HexAction::Backspace: backspace(event->text()); return true;
    }
    // Reached only for an action value outside those handled above.
    return false;
}

void HexEditor::keyPressEvent(QKeyEvent* event)
{
    // A bound key whose action does nothing falls through to the text path below.
    if (const auto binding = hexKeyBinding(event->key(), event->modifiers()); binding && perform(*binding, event))
        return;
    const QString text = event->text();
    const bool ctrlOrAlt = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Control characters and Ctrl or Alt combinations are left to the scroll area; keyPressed is
    // emitted before typing, and a refused character beeps.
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
    // Emitted after the base class has handled the release.
    emit keyReleased(event->key());
}

}  // namespace sorvane
