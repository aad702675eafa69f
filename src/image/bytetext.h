#pragma once
// The hex view's clipboard texts: a selection copied in one of the offered forms,
// and pasted text read back into bytes, with the place the bytes go.
//
// Text handed in and out here is UTF-8; image text is one character per byte
// (character code = byte value, Latin-1), as in imagetext.h.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/bytestore.h"
#include "image/layout.h"

namespace sorvane {

// The forms "Copy As" offers.
enum class CopyForm {
    SpacedHex,  // 55 AA 00
    CArray,     // 0x55, 0xAA, 0x00
    PlainText,  // the characters the character column shows: '.' for a byte without a glyph
};

// True when the byte's character has a glyph; control codes, DEL and the C1
// controls have none and show as '.'.
bool hasGlyph(std::uint8_t b);

std::string formatBytes(std::span<const std::uint8_t> bytes, CopyForm form);

// Pasted text read as bytes; `error` (not empty) says what is wrong, and then
// `bytes` is empty.
struct PastedBytes {
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};

// For the hex column: hex digits in either case, two per byte; spaces, tabs and
// line breaks between them are passed over.
PastedBytes parsePastedHex(std::string_view text);
// For the character column: one byte per character, its Latin-1 code.
PastedBytes parsePastedText(std::string_view text);

// Where `count` pasted bytes go. In insert mode they take the selection's place
// (or go in at the caret); in overwrite mode they are written from the
// selection's start (or the caret) on, and `pastEnd` of them would lie past the
// image's end, which then has to grow.
struct PastePlace {
    Pos pos = 0;
    Pos removed = 0;  // insert mode: the selected bytes taken out first
    Pos pastEnd = 0;  // overwrite mode: how far the image must grow
    bool tooLong = false;  // the image would pass the largest length a position allows
};

PastePlace placePaste(Pos byteCount, Pos caret, const ByteRange* selection, bool insertMode, std::size_t count);

// Writes the pasted bytes where `place` says, growing the image with zero bytes
// first when the place runs past its end. Overwritten bytes are marked changed,
// as typed ones are. One user action: the caller closes the history step.
void pasteBytes(ByteStore& image, const PastePlace& place, std::span<const std::uint8_t> bytes);

}  // namespace sorvane
