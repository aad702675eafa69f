#pragma once
// The hex view: offset gutter, hex column and character column over the working
// image, shown in place. The widget paints and routes input: where things are
// drawn is HexGeometry's, the caret and the selection are HexCaret and
// HexSelection, the keys are looked up in hexKeyBindings; the bytes and their
// changed marks stay in the ByteStore.
//
// Cell model (used by cellToPosition and the draw-cell hook): column 0 is the
// offset gutter and row 0 the header row; columns 1..bytesPerRow are the hex
// cells of a row and the next bytesPerRow columns its character cells; row r >= 1
// shows the bytes from (r - 1) * bytesPerRow on.

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "hexview/hexcaret.h"
#include "hexview/hexgeometry.h"
#include "hexview/hexkeys.h"
#include "image/bytestore.h"
#include "image/bytetext.h"
#include "image/layout.h"

class QPainter;

namespace sorvane {

// What a caret move counts from: the first byte, the caret, or the last byte.
enum class CaretOrigin { Start, Caret, LastByte };

// The colours a cell's text is drawn with; the draw-cell hook may change them.
struct CellColors {
    QColor text;
    QColor background;
};

class HexEditor : public QAbstractScrollArea {
    Q_OBJECT
public:
    // (col, row, position, colours already set to the control's own) before the text is drawn.
    using DrawCellHook = std::function<void(int col, int row, Pos pos, CellColors& colors)>;

    explicit HexEditor(ByteStore& store, QWidget* parent = nullptr);
    ~HexEditor() override;

    // Passthroughs to the working image. writeByte and setByteChanged do not redraw.
    Pos byteCount() const { return store_.byteCount(); }
    std::uint8_t readByte(Pos pos) const { return store_.readByte(pos); }
    void writeByte(Pos pos, std::uint8_t b) { store_.writeByte(pos, b); }
    void setByteCount(Pos n) { store_.setByteCount(n); }
    bool isByteChanged(Pos pos) const { return store_.isByteChanged(pos); }
    void setByteChanged(Pos pos, bool flag) { store_.setByteChanged(pos, flag); }

    int bytesPerRow() const { return geometry_.bytesPerRow(); }
    // Throws std::out_of_range outside 1..256 and keeps the old value.
    void setBytesPerRow(int n);

    // The byte under the caret, 0 .. max(0, byteCount - 1); in insert mode also
    // byteCount, the append position.
    Pos caretPosition() const { return caret_.position(); }
    // To pos counted from the origin. Clamped into the image; clears the selection
    // and scrolls the fewest rows. -1 (nothing done) when empty.
    Pos moveCaret(Pos pos, CaretOrigin origin);
    // Scrolls the caret's row to the middle of the view, or as near as the
    // image's first and last rows allow.
    void centerCaretRow();

    // Selection, both ends included. A selection exists only after a drag, a
    // Shift move or setSelection.
    bool hasSelection() const { return selection_.active(); }
    Pos selectionStart() const { return selection_.first(caret_.position()); }
    Pos selectionEnd() const { return selection_.last(caret_.position()); }
    void setSelection(Pos anchor, Pos caret);
    void clearSelection();
    bool isSelected(Pos pos) const { return selection_.contains(pos, caret_.position()); }
    std::string selectedBytesAsHex() const;
    std::string selectedBytesAsText() const;  // one char per byte, unconverted
    // The selected bytes; none without a selection or in an empty image.
    std::optional<ByteRange> selectedRange() const;
    // Selects every byte; nothing in an empty image.
    void selectAll();
    // Takes the selected bytes out (insert mode only; the length may not change
    // in overwrite mode). One edit: `changed` is emitted once.
    void removeSelection();

    // Where `count` pasted bytes would go: over the selection or at the caret.
    PastePlace placePaste(std::size_t count) const;
    // Writes pasted bytes where `place` says (placePaste's answer, not too long)
    // and puts the caret after them. One edit: `changed` is emitted once.
    void paste(const PastePlace& place, ImageBytes bytes);

    Pos cellToPosition(int col, int row) const;
    QString positionText(Pos pos) const;

    // True while the character column has the caret (Tab switches).
    bool charColumnActive() const { return caret_.charColumn(); }
    void setCharColumnActive(bool on);
    // True when the next hex digit goes into the low half of the caret's byte.
    bool lowNibble() const { return caret_.lowNibble(); }
    // How the history step of the latest edit joins the one before: SameByte for the
    // second hex digit of a byte whose first digit was typed just before (no caret
    // move, click, mode switch, undo or focus change between), else Separate.
    StepJoin lastEditJoin() const { return lastEditJoin_; }

    // A new image: the caret at its start, no selection, no digit pending.
    void showNewImage();

    void setDrawCellHook(DrawCellHook hook) { hook_ = std::move(hook); }

    // Redraws the whole control.
    void redraw();

    // The colours the control decides for a byte cell, hook included.
    CellColors cellColors(int col, int row, Pos pos) const;

    // The control's own colours.
    static QColor changedTextColor() { return QColor(255, 0, 0); }
    static QColor changedBackgroundColor() { return QColor(255, 255, 255); }
    static QColor evenColumnColor() { return QColor(0, 0, 128); }
    static QColor oddColumnColor() { return QColor(0, 0, 255); }
    static QColor caretFrameColor() { return QColor(0, 0, 128); }
    static QColor unfocusedCaretFrameColor() { return QColor(0, 255, 255); }

    // Where a byte's hex or character cell is drawn, in viewport coordinates
    // (outside the viewport when its row is scrolled away).
    QRect cellRect(Pos pos, bool charColumn) const;

    // Rows fully visible below the header.
    int visibleRows() const;
    // Index of the first data row shown (0-based, without the header).
    qint64 topRow() const;

    QSize sizeHint() const override;
    // The least width of the control that shows a whole row of n bytes without
    // scrolling sideways (the vertical scroll bar and the frame included).
    int widthForWholeRow(int n) const;

signals:
    void clicked();                          // a mouse click or drag ended in the control
    void keyPressed(const QString& text);    // a character was typed, before it is applied
    void keyReleased(int key);               // a key was released
    void changed();                          // the user edited the bytes

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void prepareTexts();
    void measureFont();  // once: the font does not change
    // Tells the geometry the view's size and the image's length.
    void fitGeometry();
    const HexGeometry& geometry() const;
    void updateScrollRanges();
    // Brings caret, selection and the pending digit into line with the image; the
    // store calls it after every change of length and every undo or redo.
    void fitToImage();
    void ensureCaretVisible();
    CaretLimits caretLimits() const { return {store_.byteCount(), store_.insertMode()}; }
    // Moves the caret; with extend the selection grows from its anchor.
    void placeCaret(qint64 pos, bool extend);
    HexHit hitTest(const QPoint& point) const;
    bool typeCharacter(const QString& text);
    void removeRange(Pos pos, Pos count, Pos caretAfter);
    // After an edit of the view's own: caret at `caretAfter`, no selection, no
    // digit pending, and `changed` emitted.
    void finishEdit(qint64 caretAfter);
    // What a key of hexKeyBindings does; false where it does nothing and the key
    // goes on as text or to the scroll area.
    bool perform(const KeyBinding& binding, QKeyEvent* event);
    void step(CaretStep step, bool extend);
    void toggleInsertMode();
    void deleteAtCaret();
    void backspace(const QString& text);
    void paintRow(QPainter& painter, qint64 row, int y) const;
    void paintCaret(QPainter& painter, int y) const;
    void paintHeader(QPainter& painter, int xShift) const;
    qint64 rowCount() const { return geometry_.rowCount(store_.byteCount(), store_.insertMode()); }

    ByteStore& store_;
    DrawCellHook hook_;
    mutable HexGeometry geometry_;  // its view size follows the viewport's (geometry())
    HexCaret caret_;
    HexSelection selection_;
    StepJoin lastEditJoin_ = StepJoin::Separate;
    bool dragging_ = false;

    QFont font_;
    // Laid out once, at the first paint: drawing a prepared text is several times
    // cheaper than drawText.
    std::array<QStaticText, 256> hexTexts_;
    std::array<QStaticText, 256> charTexts_;
    bool textsPrepared_ = false;
};

}  // namespace sorvane
