/*
 * Caret rules for the hex view. digitTyped steps through the two nibbles of a byte, and placeCaret
 * and fitCaret keep the caret and the selection within CaretLimits. caretTarget turns a key step
 * into a target position that may lie outside the image; placeCaret clamps any target into range.
 */
#include "hexview/hexcaret.h"

namespace sorvane {

void HexCaret::digitTyped(Pos last)
{
    // The first digit keeps the caret on its byte with the byte pending. The second moves on one
    // byte, but never past last.
    if (!lowNibble_) {
        lowNibble_ = true;
    } else {
        lowNibble_ = false;
        position_ = std::min<Pos>(position_ + 1, last);
    }
    digitPending_ = lowNibble_;
}

bool placeCaret(HexCaret& caret, HexSelection& selection, const CaretLimits& limits, std::int64_t pos, bool extend)
{
    // On an empty image outside insert mode there is nowhere for the caret, so nothing changes and
    // false is returned.
    if (limits.byteCount == 0 && !limits.insertMode)
        return false;
    // A selection holds bytes only; the caret alone may stand at the append position.
    const Pos last = extend ? limits.lastByte() : limits.last();
    if (!extend)
        selection.clear();
    else if (!selection.active())
        selection.select(std::min(caret.position(), last));
    caret.setPosition(static_cast<Pos>(std::clamp<std::int64_t>(pos, 0, last)));
    caret.endPendingByte();
    return true;
}

void fitCaret(HexCaret& caret, HexSelection& selection, const CaretLimits& limits)
{
    caret.endPendingByte();
    if (limits.byteCount == 0)
        selection.clear();
    // The caret may stand at last() only while no selection is active, the same rule placeCaret
    // keeps.
    caret.setPosition(std::clamp<Pos>(caret.position(), 0, selection.active() ? limits.lastByte() : limits.last()));
    selection.setAnchor(std::clamp<Pos>(selection.anchor(), 0, limits.lastByte()));
}

std::optional<std::int64_t> caretTarget(CaretStep step, Pos caret, const CaretLimits& limits, int bytesPerRow,
                                        int pageRows)
{
    const std::int64_t n = limits.byteCount;
    const std::int64_t bpr = bytesPerRow;
    const std::int64_t at = caret;
    const std::int64_t rowStart = at / bpr * bpr;
    switch (step) {
    case CaretStep::Left: return at - 1;
    case CaretStep::Right: return at + 1;
    case CaretStep::Up: return at >= bpr ? std::optional(at - bpr) : std::nullopt;
    case CaretStep::Down:
        if (at + bpr < n)
            return at + bpr;
        // With 16 bytes per row and 20 bytes, a caret at 5 has 21 ≥ 20 but its row start 0 + 16 <
        // 20, so it lands on 19.
        if (rowStart + bpr < n)  // a short last row: land on its last byte
            return n - 1;
        return std::nullopt;
    case CaretStep::PageUp: return at - bpr * pageRows;
    // Only PageDown is capped here; PageUp, Left and RowEnd may give targets outside the image,
    // which placeCaret clamps.
    case CaretStep::PageDown: return std::min<std::int64_t>(at + bpr * pageRows, n - 1);
    case CaretStep::RowStart: return rowStart;
    case CaretStep::RowEnd: return rowStart + bpr - 1;
    case CaretStep::ImageStart: return 0;
    case CaretStep::ImageEnd: return limits.last();
    }
    return std::nullopt;
}

}  // namespace sorvane
