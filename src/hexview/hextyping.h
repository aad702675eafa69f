#pragma once
// What a character typed into the hex view does to the image and the caret,
// without a widget: in the character column a byte per character (its Latin-1
// code), in the hex column a digit into the caret's half of a byte. In insert
// mode the character, or the first digit, makes a new byte at the caret.

#include <optional>

#include "hexview/hexcaret.h"
#include "image/bytestore.h"

namespace sorvane {

// How the typed edit's history step joins the one before (SameByte for the second
// digit of a byte whose first digit was typed just before); nullopt when the
// character has no byte or there is no byte to type into, and nothing changed.
std::optional<StepJoin> typeLatin1(ByteStore& store, HexCaret& caret, char16_t code);
std::optional<StepJoin> typeHexDigit(ByteStore& store, HexCaret& caret, int digit);

}  // namespace sorvane
