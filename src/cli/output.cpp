/*
 * Makes everything printed on the command line safe. escapedText walks UTF-8 one sequence at a
 * time, checking each with sequenceLength and decode, and writes each byte that does not fit as
 * \xNN; for the terminal it also writes control characters that way. printLine, printMessage and
 * jsonString all pass through it. The remaining functions format labelled lines, changed ranges,
 * checks and comparison JSON.
 */
#include "cli/output.h"

#include <algorithm>
#include <ostream>

#include "image/imageops.h"
#include "image/imagetext.h"

namespace sorvane::cli {

namespace {

// "Label:" is padded to 21 columns; a longer label still gets at least one space before its value.
constexpr std::size_t labelWidth = 21;

std::string escaped(unsigned value) { return "\\x" + toHex(value, 2); }

// Covers the C0 controls, DEL and the C1 controls U+0080-U+009F.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Length of the UTF-8 sequence that starts with lead, 0 for a byte no sequence starts with.
std::size_t sequenceLength(unsigned char lead)
{
    // 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms; 0xF5 and
    // above would exceed U+10FFFF; continuation bytes 0x80-0xBF start nothing.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The code point of a whole sequence, none when it is malformed (a bad
// continuation byte, an overlong form, a surrogate or a value above U+10FFFF).
std::optional<char32_t> decode(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1)
        return lead;
    // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For
    // example, C3 A9 gives 0x03<<6 | 0x29 = 0xE9.
    char32_t c = lead & (0x7F >> sequence.size());
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        const auto next = static_cast<unsigned char>(sequence[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // The smallest code point each length may encode, indexed by length; E0 80 80 decodes to 0 and
    // is refused as overlong.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[sequence.size()] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return c;
}

std::string describedOrDashes(const ByteStore& image, const std::optional<KnownField>& field)
{
    // No field gives an empty text; a field that cannot be described shows "--".
    if (!field)
        return {};
    return latin1ToUtf8(describeField(image, *field).value_or("--"));
}

std::span<const std::uint8_t> rangeOf(const ByteStore& image, const ChangedRange& range)
{
    // The range is inclusive; for example first 187 and last 188 give two bytes.
    return image.bytes().subspan(static_cast<std::size_t>(range.first),
                                 static_cast<std::size_t>(range.last - range.first + 1));
}

// The text with every byte that is not part of valid UTF-8 written as \xNN, and with
// controlsToo every control character as well.
std::string escapedText(std::string_view utf8, bool controlsToo)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = sequenceLength(lead);
        const std::optional<char32_t> c =
            length != 0 && at + length <= utf8.size() ? decode(utf8.substr(at, length)) : std::nullopt;
        if (!c) {
            // Only the lead byte is escaped and consumed, so a valid sequence right after a bad
            // lead is still kept.
            out += escaped(lead);
            ++at;
            continue;
        }
        // A control is escaped by code point, so C2 85 (U+0085) becomes the single escape \x85.
        if (controlsToo && isControl(*c))
            out += escaped(static_cast<unsigned>(*c));
        else
            out.append(utf8.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace

std::string terminalSafe(std::string_view utf8) { return escapedText(utf8, true); }

void printLine(std::ostream& out, std::string_view utf8) { out << terminalSafe(utf8) << '\n'; }

void printMessage(std::ostream& out, std::string_view message)
{
    // Splits on newlines. A trailing newline adds no empty line, because the loop stops when start
    // reaches the size; "a\n\nb" prints three lines, the middle one empty.
    for (std::size_t start = 0; start < message.size();) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        printLine(out, message.substr(start, end - start));
        start = end + 1;
    }
}

std::string labelled(std::string_view label, std::string_view value)
{
    std::string line(label);
    line += ':';
    // "Date:" has 5 characters and pads to 21; a 25-character label plus its colon gets one space,
    // making 27.
    line.resize(std::max(line.size() + 1, labelWidth), ' ');
    return line + std::string(value);
}

std::string changeLine(const ByteStore& a, const ByteStore& b, const ChangedRange& range, bool showBytes)
{
    // Only a range inside a known field gets a name and decoded values; any other range shows its
    // raw bytes alone.
    std::string line = range.field ? fieldName(*range.field) + " " : std::string();
    line += rangeText(range.first, range.last) + ": ";
    const std::string bytes = bytesText(rangeOf(a, range)) + " -> " + bytesText(rangeOf(b, range));
    if (!range.field)
        return line + bytes;
    const std::string decoded = describedOrDashes(a, range.field) + " -> " + describedOrDashes(b, range.field);
    return showBytes ? line + decoded + "  [" + bytes + "]" : line + decoded;
}

Json comparisonJson(std::span<const ComparisonRow> rows)
{
    Json list = Json::array();
    for (const ComparisonRow& row : rows) {
        // Equal rows are skipped, so two equal images give an empty array.
        if (!row.differs)
            continue;
        list.push_back(Json{{"field", jsonText(row.name)},
                            {"position", row.pos},
                            {"length", row.len},
                            {"this", jsonText(row.thisValue)},
                            {"other", jsonText(row.otherValue)}});
    }
    return list;
}

std::string_view severityWord(Severity severity)
{
    switch (severity) {
    case Severity::Ok: return "ok";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    }
    // Reached only by a value outside the enumerators.
    return "error";
}

std::string checkLine(const Check& check)
{
    std::string word(severityWord(check.severity));
    // Pads the severity word to nine columns so the check names line up: "warning" gets two
    // spaces.
    word.resize(9, ' ');
    return word + check.name + ": " + check.explanation;
}

// Control characters are kept here, since the JSON dump escapes them itself.
Json jsonString(std::string_view utf8) { return Json(escapedText(utf8, false)); }

Json jsonText(const std::optional<std::string>& text)
{
    return text ? jsonString(latin1ToUtf8(*text)) : Json(nullptr);
}

void printJson(std::ostream& out, const Json& json)
{
    // With ensure_ascii false, non-ASCII text stays as UTF-8; the replace handler puts U+FFFD in
    // place of invalid bytes instead of throwing.
    out << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace sorvane::cli
