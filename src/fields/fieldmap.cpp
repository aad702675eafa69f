/*
 * Maps image positions to known fields, with the checksum as the last byte of the image length,
 * and gives each field a display name and a value text. describeField picks a text form by field
 * kind, reading through each field's own reader. A value that matches a list item or pattern is
 * shown by that item's name; otherwise it is shown as its number or raw hex. fieldsIn builds on
 * fieldAt, and fieldName and describeTimings share timingsIn to find the timings held in one byte.
 */
#include "fields/fieldmap.h"

#include <cstdio>

#include "fields/boot.h"
#include "fields/clocks.h"
#include "fields/ids.h"
#include "fields/signon.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "image/identify.h"
#include "image/imageops.h"

namespace sorvane {

namespace {

std::string hexByte(std::uint8_t b) { return "0x" + toHex(b, 2); }

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string quoted(const std::string& text) { return '"' + text + '"'; }

// The timings that live in the byte, in table order.
std::vector<const Timing*> timingsIn(Pos pos)
{
    std::vector<const Timing*> found;
    for (const Timing& timing : timings)
        if (timing.pos == pos)
            found.push_back(&timing);
    return found;
}

std::string describeSizeByte(std::uint8_t b)
{
    // The byte counts in units of sizeUnit; the product is taken in 64 bits.
    return hexByte(b) + " (" + std::to_string(std::int64_t{b} * sizeUnit) + " bytes)";
}

std::string describePll(const ByteStore& image, const KnownField& field)
{
    const std::string pll = readHex(image, field.pos, field.len);
    // The hex digits as stored, followed by the synthesizer frequency rounded to one decimal.
    return pll + " (" + oneDecimal(pllFrequency(pll)) + " MHz)";
}

std::string describeTimings(const ByteStore& image, Pos pos)
{
    std::string text;
    for (const Timing* timing : timingsIn(pos)) {
        if (!text.empty())
            text += ", ";
        // Each timing in the byte appears as its key and value, joined by ", "; describeField has
        // already checked that the byte is held.
        text += std::string(timing->key) + " " + std::to_string(*readTiming(image, pos, timing->part));
    }
    return text;
}

std::string describeVoltage(const ByteStore& image)
{
    if (const std::optional<int> index = readVoltage(image))
        return std::string(voltagePatterns[static_cast<std::size_t>(*index)].name);
    // An unrecognised voltage pattern is shown as its raw hex.
    return readHex(image, memVoltPos, memVoltLen);
}

std::string describeBootFlags(const ByteStore& image)
{
    const auto onOff = [&](BootFlag flag) { return *readBootFlag(image, flag) ? "on" : "off"; };
    return hexByte(image.readByte(bootFlagsPos)) + " (messages " + onOff(BootFlag::BootMessages) + ", soft TV " +
           onOff(BootFlag::SoftTv) + ")";
}

// The list item that stands for the value, or the value itself.
std::string describeListed(int stored, const std::optional<std::string>& item)
{
    // A stored value without a list item is shown as the bare number.
    return item ? *item : std::to_string(stored);
}

std::string describeMessageColor(const ByteStore& image)
{
    const int stored = *readMessageColor(image);
    const std::optional<std::string_view> item = messageColorItem(stored);
    // The string_view item is copied into a string for describeListed.
    return describeListed(stored, item ? std::optional<std::string>(*item) : std::nullopt);
}

std::string describeDisplayTime(const ByteStore& image)
{
    const int tenths = *readDisplayTime(image);
    // Tenths below displayTimeItemCount are shown as list text with "." as separator; anything
    // else as the bare number.
    return describeListed(tenths, tenths < displayTimeItemCount ? std::optional(displayTimeText(tenths, "."))
                                                                 : std::nullopt);
}

std::string describeTvMode(const ByteStore& image)
{
    const int code = *readTvMode(image);
    const std::optional<int> index = tvModeIndex(code);
    return describeListed(code, index ? std::optional<std::string>(tvModes[static_cast<std::size_t>(*index)].name)
                                      : std::nullopt);
}

}  // namespace

KnownField checksumField(Pos length) { return {"checksum", length - 1, 1, FieldKind::Checksum}; }

std::optional<KnownField> fieldAt(Pos pos, Pos length)
{
    // The checksum takes precedence over any known field covering the last byte; a length of 0 has
    // no checksum.
    if (length >= 1 && pos == length - 1)
        return checksumField(length);
    // The first field in knownFields whose range covers pos is returned.
    for (const KnownField& field : knownFields)
        if (pos >= field.pos && pos < field.pos + field.len)
            return field;
    return std::nullopt;
}

std::vector<KnownField> fieldsIn(Pos pos, Pos len, Pos length)
{
    std::vector<KnownField> found;
    for (Pos p = pos; p < pos + len; ++p) {
        const std::optional<KnownField> field = fieldAt(p, length);
        // Consecutive bytes of the same field add it only once, so a 4-byte field inside the range
        // is listed once.
        if (field && (found.empty() || found.back() != *field))
            found.push_back(*field);
    }
    return found;
}

std::string fieldName(const KnownField& field)
{
    if (field.kind != FieldKind::TimingByte)
        return std::string(field.name);
    // A timing byte's name gets its timing keys appended: a field with keys A and B becomes "name
    // A/B".
    std::string name(field.name);
    char separator = ' ';
    for (const Timing* timing : timingsIn(field.pos)) {
        name += separator;
        name += timing->key;
        separator = '/';
    }
    return name;
}

std::optional<std::string> describeField(const ByteStore& image, const KnownField& field)
{
    // Gives none unless the image holds the whole field, which is why the reads below can be
    // dereferenced unchecked.
    if (!image.holds(field.pos, field.len))
        return std::nullopt;
    const std::uint8_t first = image.readByte(field.pos);
    switch (field.kind) {
    case FieldKind::SizeByte: return describeSizeByte(first);
    case FieldKind::Text: return quoted(*fieldText(image, field.pos, field.len));
    case FieldKind::SignOn: return quoted(*readSignOnText(image));
    case FieldKind::SubId: return "0x" + *readSubId(image, field.pos);
    case FieldKind::DisplayTime: return describeDisplayTime(image);
    case FieldKind::BootFlags: return describeBootFlags(image);
    case FieldKind::TvMode: return describeTvMode(image);
    case FieldKind::PllSetting: return describePll(image, field);
    case FieldKind::Clock: return clockText(*readClock(image, field.pos));
    case FieldKind::TimingByte: return describeTimings(image, field.pos);
    case FieldKind::MessageColor: return describeMessageColor(image);
    case FieldKind::Voltage: return describeVoltage(image);
    case FieldKind::Checksum: return hexByte(first);
    }
    // Reached only for a kind value outside the cases above.
    return std::nullopt;
}

}  // namespace sorvane
