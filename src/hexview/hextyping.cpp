/*
 * Applies one typed character or hex digit to the store and moves the caret, returning how the
 * edit joins the history. In overwrite mode it writes the caret's byte and marks it changed; in
 * insert mode it inserts a byte at the caret.
 */
#include "hexview/hextyping.h"

#include <span>

#include "image/imageops.h"

namespace sorvane {

std::optional<StepJoin> typeLatin1(ByteStore& store, HexCaret& caret, char16_t code)
{
    // Overwrite mode on an empty store has no byte to write.
    if (code < 32 || code > 255 || (!store.insertMode() && store.empty()))
        return std::nullopt;
    const auto b = static_cast<std::uint8_t>(code);
    const Pos at = caret.position();
    if (store.insertMode()) {
        store.insertBytes(at, std::span<const std::uint8_t>(&b, 1));
        caret.setPosition(at + 1);
    } else {
        store.writeByte(at, b);
        store.setByteChanged(at, true);
        // In overwrite mode the caret stops on the last byte rather than moving past it.
        caret.setPosition(std::min<Pos>(at + 1, store.byteCount() - 1));
    }
    caret.endPendingByte();
    return StepJoin::Separate;
}

std::optional<StepJoin> typeHexDigit(ByteStore& store, HexCaret& caret, int digit)
{
    if (digit < 0 || digit > 15 || (!store.insertMode() && store.empty()))
        return std::nullopt;
    const Pos at = caret.position();
    const bool inserting = store.insertMode();
    // The second digit of a byte whose first one was typed just before.
    const bool completesByte = caret.lowNibble() && caret.digitPending();
    if (inserting && !caret.lowNibble()) {
        // The first digit makes a new byte with the digit in its high half: 0xA gives 0xA0.
        const auto b = static_cast<std::uint8_t>(digit << 4);
        store.insertBytes(at, std::span<const std::uint8_t>(&b, 1));
    } else {
        // Reached for the low nibble in insert mode and for every digit in overwrite mode.
        if (!store.holds(at, 1)) {  // no byte under the caret to type into
            caret.endPendingByte();
            return std::nullopt;
        }
        const Nibble half = caret.lowNibble() ? Nibble::Low : Nibble::High;
        store.writeByte(at, replaceNibble(store.readByte(at), half, digit));
        if (!inserting)
            store.setByteChanged(at, true);
    }
    // The caret's limit comes from the length after the edit, so an inserted byte counts.
    caret.digitTyped(CaretLimits{store.byteCount(), inserting}.last());
    return completesByte ? StepJoin::SameByte : StepJoin::Separate;
}

}  // namespace sorvane
