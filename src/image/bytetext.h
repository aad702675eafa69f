#pragma once
// The hex view's clipboard texts: a selection copied in one of the offered forms,
// and pasted text read back into bytes, with the place the bytes go.
//
// Both run at the speed of memory on the largest images: a copy writes each
// byte's characters from a table straight into the caller's buffer, a paste reads
// the text's bytes once into one buffer. Only text that is refused is read again,
// character by character, to say exactly what is wrong.
//
// Text handed in and out here is UTF-8; image text is one character per byte
// (character code = byte value, Latin-1), as in imagetext.h.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/bytestore.h"
#include "image/fileio.h"
#include "image/imagebytes.h"
#include "image/layout.h"

namespace sorvane {

// The forms the hex window copies in.
enum class CopyForm {
    Hex,         // 55AA00: "Copy as HEX" (and Cut)
    Characters,  // the bytes as characters (Latin-1), up to the first zero byte: "Copy as ASCII"
    SpacedHex,   // 55 AA 00
    CArray,      // 0x55, 0xAA, 0x00
    PlainText,   // the characters the character column shows: '.' for a byte without a glyph
};

// True when the byte's character has a glyph; control codes, DEL and the C1
// controls have none and show as '.'.
constexpr bool hasGlyph(std::uint8_t b) { return b >= 32 && !(b >= 127 && b < 160); }

// Bytes of the image as they lie in the store, on both sides of its gap: the first
// piece, then the second (either may be empty).
using BytePieces = std::array<std::span<const std::uint8_t>, 2>;
// The range's bytes, read in place: nothing is copied or moved.
BytePieces piecesOf(const ByteStore& image, ByteRange range);

// How long (in UTF-8 bytes) the text of the bytes in `form` is.
std::size_t textLength(const BytePieces& bytes, CopyForm form);
// Writes that text into `out`, which holds textLength() characters, a block of
// bytes at a time from a table of each byte's characters, asking `progress`
// between blocks. False when progress said stop: `out` then holds part of it.
bool formatInto(const BytePieces& bytes, CopyForm form, std::span<char> out, const Progress& progress = {});
// The same as a string, for a few bytes.
std::string formatBytes(std::span<const std::uint8_t> bytes, CopyForm form);

// Pasted text read as bytes; `error` (not empty) says what is wrong, and then
// `bytes` is empty, as it is when progress stopped the reading.
struct PastedBytes {
    ImageBytes bytes;
    std::string error;
    bool cancelled = false;
    bool ok() const { return error.empty() && !cancelled; }
};

// For the hex column: hex digits in either case, two per byte; spaces, tabs and
// line breaks between them are passed over.
// Both read the text in one pass into one buffer, asking `progress` now and then.
PastedBytes parsePastedHex(std::string_view text, const Progress& progress = {});
// For the character column: one byte per character, its Latin-1 code.
PastedBytes parsePastedText(std::string_view text, const Progress& progress = {});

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
// first when the place runs past its end: one write, or in insert mode one
// replacement of the selection, whose history keeps `bytes` itself, not a copy.
// Overwritten bytes are marked changed, as typed ones are. One user action: the
// caller closes the history step.
void pasteBytes(ByteStore& image, const PastePlace& place, ImageBytes bytes);

}  // namespace sorvane
