#pragma once
// Everything the command line prints as text goes through here, so that no byte of
// an image (or of a crafted file name) reaches the terminal raw: a version text
// holding ESC [ 3 1 m would otherwise recolour the terminal.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fields/comparison.h"
#include "fields/imagediff.h"
#include "fields/validation.h"

namespace sorvane::cli {

using Json = nlohmann::ordered_json;  // keys stay in the order they were added

// UTF-8 text with every control character (0-31, 127, 128-159) and every byte that
// is not valid UTF-8 written as \xNN.
std::string terminalSafe(std::string_view utf8);

// One line of text output on out, made safe.
void printLine(std::ostream& out, std::string_view utf8);

// A message of one or more lines on out (stderr), each line made safe.
void printMessage(std::ostream& out, std::string_view message);

// "Label:" padded to a column, then the value.
std::string labelled(std::string_view label, std::string_view value);

// A changed range of b against a: "core clock 187-188: 200 Mhz -> 300 Mhz".
// With showBytes the bytes follow: "core clock 187-188: 200 Mhz -> 300 Mhz  [C8 00 -> 2C 01]".
// A range outside the known fields shows its bytes either way.
std::string changeLine(const ByteStore& a, const ByteStore& b, const ChangedRange& range, bool showBytes);

// The rows of a comparison that differ, one object each: field, position, length,
// this, other (the values as text, null where an image lacks the bytes).
Json comparisonJson(std::span<const ComparisonRow> rows);

std::string_view severityWord(Severity severity);
std::string checkLine(const Check& check);

// Every text that goes into JSON comes through here: a file name as the file
// system gives it (normally UTF-8) with each byte that is not valid UTF-8 written
// as \xNN, as the text output shows it. JSON itself needs valid UTF-8.
Json jsonString(std::string_view utf8);

// JSON for one-byte-per-character image text, or null.
Json jsonText(const std::optional<std::string>& text);

// The JSON on out, two-space indented. Texts made by jsonString are valid UTF-8;
// any other byte that is not becomes U+FFFD rather than ending the program.
void printJson(std::ostream& out, const Json& json);

}  // namespace sorvane::cli
