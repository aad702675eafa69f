#pragma once
// The caret and the selection of the hex view, without a widget.
//
// The caret stands on a byte, in the hex or the character column; in the hex
// column the next digit goes into the high or the low half of the byte. The
// selection runs from its anchor to the caret, both ends included, and exists
// only after a drag, a Shift move or a call that sets it. A selection holds bytes
// only; the caret alone may stand at the append position in insert mode.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "image/layout.h"

namespace sorvane {

// Where the caret may stand in the image as it is now.
struct CaretLimits {
    Pos byteCount = 0;
    bool insertMode = false;

    Pos lastByte() const { return std::max<Pos>(0, byteCount - 1); }
    // The furthest the caret may go: the last byte, or in insert mode the position
    // after it, where typing appends.
    Pos last() const { return insertMode ? byteCount : lastByte(); }
};

class HexCaret {
public:
    Pos position() const { return position_; }
    // Puts the caret at pos as it is (the caller keeps it within the limits).
    void setPosition(Pos pos) { position_ = pos; }

    bool charColumn() const { return charColumn_; }
    void setCharColumn(bool on) { charColumn_ = on; }

    // True when the next hex digit goes into the low half of the caret's byte.
    bool lowNibble() const { return lowNibble_; }
    // True when the first digit of the caret's byte was just typed.
    bool digitPending() const { return digitPending_; }
    // A click on a byte's low half: the next digit goes there.
    void aimAtLowNibble(bool low) { lowNibble_ = low; }
    // A hex digit was typed into the caret's half; after the low half the caret
    // moves on (no further than `last`).
    void digitTyped(Pos last);
    // The next hex digit starts a byte of its own, in the high half.
    void endPendingByte()
    {
        lowNibble_ = false;
        digitPending_ = false;
    }

private:
    Pos position_ = 0;
    bool charColumn_ = false;
    bool lowNibble_ = false;
    bool digitPending_ = false;
};

class HexSelection {
public:
    bool active() const { return active_; }
    Pos anchor() const { return anchor_; }
    // The anchor where a drag starts, before anything is selected.
    void setAnchor(Pos anchor) { anchor_ = anchor; }
    // Selects from anchor to the caret.
    void select(Pos anchor)
    {
        anchor_ = anchor;
        active_ = true;
    }
    void activate() { active_ = true; }
    void clear() { active_ = false; }

    Pos first(Pos caret) const { return std::min(anchor_, caret); }
    Pos last(Pos caret) const { return std::max(anchor_, caret); }
    Pos count(Pos caret) const { return last(caret) - first(caret) + 1; }
    bool contains(Pos pos, Pos caret) const { return active_ && pos >= first(caret) && pos <= last(caret); }

private:
    Pos anchor_ = 0;
    bool active_ = false;
};

// Moves the caret to pos, kept within the limits; with extend the selection grows
// from its anchor (set where the caret stood when it starts), else it goes. The
// next digit starts a new byte. False (nothing done) in an empty image outside
// insert mode.
bool placeCaret(HexCaret& caret, HexSelection& selection, const CaretLimits& limits, std::int64_t pos, bool extend);

// Brings caret and selection into line with the image after its bytes changed
// under them: both stand on bytes the image holds, no digit is pending.
void fitCaret(HexCaret& caret, HexSelection& selection, const CaretLimits& limits);

// The caret moves of the keyboard.
enum class CaretStep { Left, Right, Up, Down, PageUp, PageDown, RowStart, RowEnd, ImageStart, ImageEnd };

// Where a step takes the caret, before it is kept within the limits; nullopt where
// the caret stays (up from the first row, down from the last). pageRows is the
// number of rows a page step moves.
std::optional<std::int64_t> caretTarget(CaretStep step, Pos caret, const CaretLimits& limits, int bytesPerRow,
                                        int pageRows);

}  // namespace sorvane
