/*
 * Builds the `info` report. readFacts reads every shown value from the image once into an
 * ImageFacts, and infoJson and infoLines each turn that one struct into output: an ordered JSON
 * object, or "Label: value" lines. A value that could not be read is an empty optional, which
 * becomes null in JSON and "--" in text. runInfo loads the file for reading and prints one of the
 * two forms.
 */
#include "cli/info.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "cli/imagefile.h"
#include "fields/boot.h"
#include "fields/clocks.h"
#include "fields/ids.h"
#include "fields/signon.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/imagetext.h"

namespace sorvane::cli {

namespace {

// Only Good and ChecksumError have their own words; every other state falls to "red".
std::string_view integrityWord(IntegrityState state)
{
    switch (state) {
    case IntegrityState::Good: return "green";
    case IntegrityState::ChecksumError: return "yellow";
    default: return "red";
    }
}

// convert runs only on a present value, so an empty optional becomes JSON null and never reaches
// convert.
template <class T, class F>
Json jsonOr(const std::optional<T>& value, F&& convert)
{
    return value ? Json(convert(*value)) : Json(nullptr);
}

// Two hex digits as toHex writes them, with no "0x" (hexOrDashes adds one for text).
std::string hexByte(int value) { return toHex(static_cast<std::uint32_t>(value), 2); }

// Rounds to tenths for JSON; for example 187.46 becomes 1874.6, which std::round makes 1875,
// giving 187.5.
double oneDecimal(double value) { return std::round(value * 10) / 10; }

// The text counterpart of oneDecimal: "%.1f" gives the same tenths. snprintf cuts a longer text at
// the buffer's size rather than running past it.
std::string oneDecimalText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Everything shown, read once through the editor's own functions.
struct ImageFacts {
    BasicInfo basic;
    IntegrityFigures figures;
    // Derived from figures by integrityState, so it always agrees with the figures shown beside
    // it.
    IntegrityState integrity;

    // mhz and pll are read independently. item is set only when mhz maps to a valid list index,
    // and pllMhz only when pll was read.
    struct Clock {
        std::optional<int> mhz;
        std::optional<std::string> item;  // what the tab's list selects
        std::optional<std::string> pll;
        std::optional<double> pllMhz;
    };
    Clock core;
    Clock memory;
    // One slot per entry of the timings table, in the same order, so index i here matches
    // timings[i] everywhere.
    std::array<std::optional<int>, timings.size()> timingValues;
    std::optional<std::string> voltage;

    std::optional<std::string> subVendorId;
    std::optional<std::string> subSystemId;
    std::optional<bool> displayMessages;
    std::optional<bool> softTv;
    std::optional<int> messageColor;
    std::optional<std::string> messageColorName;  // the list item, none for a number no item stands for
    std::optional<int> displayTime;
    std::optional<int> tvModeCode;
    std::optional<std::string> tvMode;
    std::optional<std::string> signOn;
};

// Reads one clock at clockPos: the stored MHz, the list item it selects, and the PLL setting with
// the frequency it yields.
ImageFacts::Clock readClockFacts(const ByteStore& image, Pos clockPos)
{
    ImageFacts::Clock clock;
    clock.mhz = readClock(image, clockPos);
    if (clock.mhz) {
        // A stored clock no item stands for leaves the list without a selection.
        const int index = indexFromClock(*clock.mhz);
        // indexFromClock can give an index outside the list, for example a negative one; only
        // 0..clockItemCount-1 names an item.
        if (index >= 0 && index < clockItemCount)
            clock.item = clockItemText(index);
    }
    clock.pll = readPllSetting(image, clockPos);
    // Setting pllMhz only beside pll lets clockLine dereference pllMhz whenever pll is present.
    if (clock.pll)
        clock.pllMhz = pllFrequency(*clock.pll);
    return clock;
}

ImageFacts readFacts(const ByteStore& image)
{
    ImageFacts facts;
    facts.basic = identify(image);
    facts.figures = integrityFigures(image);
    facts.integrity = integrityState(facts.figures);
    facts.core = readClockFacts(image, coreClockPos);
    facts.memory = readClockFacts(image, memClockPos);
    for (std::size_t i = 0; i < timings.size(); ++i)
        facts.timingValues[i] = readTiming(image, timings[i].pos, timings[i].part);
    // The read pattern is used directly as an index into voltagePatterns for its name.
    if (const std::optional<int> pattern = readVoltage(image))
        facts.voltage = std::string(voltagePatterns[static_cast<std::size_t>(*pattern)].name);
    facts.subVendorId = readSubId(image, vendorIdPos);
    facts.subSystemId = readSubId(image, subsysIdPos);
    facts.displayMessages = readBootFlag(image, BootFlag::BootMessages);
    facts.softTv = readBootFlag(image, BootFlag::SoftTv);
    facts.messageColor = readMessageColor(image);
    // The name is looked up only for a colour that was read, and stays empty when messageColorItem
    // has no item for it.
    if (facts.messageColor)
        if (const std::optional<std::string_view> item = messageColorItem(*facts.messageColor))
            facts.messageColorName = std::string(*item);
    facts.displayTime = readDisplayTime(image);
    facts.tvModeCode = readTvMode(image);
    // tvModeIndex is consulted only when a code was read; a code without an index leaves tvMode
    // empty while tvModeCode keeps the number.
    if (const std::optional<int> index = facts.tvModeCode ? tvModeIndex(*facts.tvModeCode) : std::nullopt)
        facts.tvMode = std::string(tvModes[static_cast<std::size_t>(*index)].name);
    facts.signOn = readSignOnText(image);
    return facts;
}

// The device index from identify picks the name from the deviceIds table.
std::optional<std::string> deviceName(const BasicInfo& basic)
{
    if (!basic.device)
        return std::nullopt;
    return std::string(deviceIds[static_cast<std::size_t>(*basic.device)].name);
}

// ---- JSON --------------------------------------------------------------------------

Json timingsJson(const ImageFacts& facts)
{
    // Json::object() makes an empty timings table print as {} rather than null.
    Json object = Json::object();
    for (std::size_t i = 0; i < timings.size(); ++i)
        object[std::string(timings[i].key)] = jsonOr(facts.timingValues[i], [](int v) { return v; });
    return object;
}

Json bootJson(const ImageFacts& facts)
{
    // A generic pass-through, so one lambda serves the bool, int and string optionals.
    const auto same = [](const auto& v) { return v; };
    // A default Json is null and becomes an object on the first key assignment; the keys keep this
    // order because Json is ordered.
    Json object;
    object["display_messages"] = jsonOr(facts.displayMessages, same);
    object["soft_tv"] = jsonOr(facts.softTv, same);
    object["message_color"] = jsonOr(facts.messageColor, same);
    object["message_color_name"] = jsonOr(facts.messageColorName, same);
    object["display_time"] = jsonOr(facts.displayTime, same);
    object["tv_mode"] = jsonOr(facts.tvMode, same);
    object["tv_mode_code"] = jsonOr(facts.tvModeCode, same);
    return object;
}

// ---- text --------------------------------------------------------------------------

std::string onOff(const std::optional<bool>& on) { return on ? (*on ? "on" : "off") : "--"; }

// "Red (4)", or "16 (no list item)".
std::string listedValue(const std::optional<int>& stored, const std::optional<std::string>& item)
{
    if (!stored)
        return "--";
    return item ? *item + " (" + std::to_string(*stored) + ")" : std::to_string(*stored) + " (no list item)";
}

// The stored display time is taken as tenths; a value at or past displayTimeItemCount has no list
// item and shows as "N (no list item)".
std::optional<std::string> displayTimeItem(const std::optional<int>& tenths)
{
    if (!tenths || *tenths >= displayTimeItemCount)
        return std::nullopt;
    return displayTimeText(*tenths, ".");
}

// Image text is one byte per character and is converted from Latin-1 before printing.
std::string orDashes(const std::optional<std::string>& text) { return text ? latin1ToUtf8(*text) : "--"; }

// For example, 90 with two digits gives "0x5A", or "0x5a" if toHex writes lower case.
std::string hexOrDashes(const std::optional<int>& value, int digits)
{
    return value ? "0x" + toHex(static_cast<std::uint32_t>(*value), digits) : "--";
}

// Starts with the stored clock's own text. It notes when the list has no item, or shows a
// different item's text, then adds the DDR figure for memory and finally the PLL and the MHz it
// makes.
std::string clockLine(const ImageFacts::Clock& clock, bool withDdr)
{
    if (!clock.mhz)
        return "--";
    std::string text = clockText(*clock.mhz);
    if (!clock.item)
        text += " (no list item)";
    else if (*clock.item != text)
        text += " (the list shows " + *clock.item + ")";
    if (withDdr)
        text += " " + ddrText(*clock.mhz);
    text += clock.pll ? ", PLL " + *clock.pll + " makes " + oneDecimalText(*clock.pllMhz) + " MHz" : ", PLL --";
    return text;
}

std::string captionLabel(std::string_view caption)
{
    // Drops trailing colons, because labelled adds its own; "CAS:" becomes "CAS". If the caption
    // is all colons, find_last_not_of gives npos, npos+1 wraps to 0, and the label is empty.
    return std::string(caption.substr(0, caption.find_last_not_of(':') + 1));
}

}  // namespace

// Keys go in a fixed order. Sizes are JSON numbers and checksums are two-digit hex strings; absent
// values are null.
Json infoJson(const std::string& file, const ByteStore& image)
{
    const ImageFacts facts = readFacts(image);
    // Adapters so that jsonOr can turn a checksum into hex and an ID or PLL text into escaped JSON
    // text.
    const auto hex2 = [](int v) { return hexByte(v); };
    const auto text = [](const std::string& t) { return jsonString(t); };
    Json j;
    j["file"] = jsonString(file);
    j["size"] = facts.figures.actualSize;
    // The projected size is 64-bit, so its lambda keeps std::int64_t rather than narrowing to int.
    j["projected_size"] = jsonOr(facts.figures.projectedSize, [](std::int64_t v) { return v; });
    j["stored_checksum"] = jsonOr(facts.figures.actualChecksum, hex2);
    j["calculated_checksum"] = jsonOr(facts.figures.calculatedChecksum, hex2);
    j["integrity"] = std::string(integrityWord(facts.integrity));
    j["device"] = jsonOr(deviceName(facts.basic), text);
    j["version"] = jsonText(facts.basic.version);
    j["date"] = jsonText(facts.basic.date);
    j["product"] = jsonText(facts.basic.product);
    j["sub_vendor_id"] = jsonOr(facts.subVendorId, text);
    j["sub_system_id"] = jsonOr(facts.subSystemId, text);
    j["core_clock_mhz"] = jsonOr(facts.core.mhz, [](int v) { return v; });
    j["mem_clock_mhz"] = jsonOr(facts.memory.mhz, [](int v) { return v; });
    j["core_clock_item"] = jsonOr(facts.core.item, text);
    j["mem_clock_item"] = jsonOr(facts.memory.item, text);
    j["core_pll"] = jsonOr(facts.core.pll, text);
    j["mem_pll"] = jsonOr(facts.memory.pll, text);
    // The PLL MHz is rounded to tenths here, matching the one decimal the text form prints.
    j["core_pll_mhz"] = jsonOr(facts.core.pllMhz, oneDecimal);
    j["mem_pll_mhz"] = jsonOr(facts.memory.pllMhz, oneDecimal);
    j["timings"] = timingsJson(facts);
    j["memory_voltage"] = jsonOr(facts.voltage, text);
    j["boot"] = bootJson(facts);
    j["signon"] = jsonText(facts.signOn);
    return j;
}

// The fixed lines come first, then one line per timing in table order, then voltage and the boot
// settings.
std::vector<std::string> infoLines(const std::string& file, const ByteStore& image)
{
    const ImageFacts facts = readFacts(image);
    // A generic lambda serves both the int timings and the 64-bit projected size.
    const auto number = [](const auto& v) { return v ? std::to_string(*v) : std::string("--"); };
    std::vector<std::string> lines{
        labelled("File", file),
        labelled("Device", deviceName(facts.basic).value_or("--")),
        labelled("BIOS Version", orDashes(facts.basic.version)),
        labelled("Date", orDashes(facts.basic.date)),
        labelled("Product", orDashes(facts.basic.product)),
        labelled("Size", std::to_string(facts.figures.actualSize)),
        labelled("Projected size", number(facts.figures.projectedSize)),
        labelled("Stored checksum", hexOrDashes(facts.figures.actualChecksum, 2)),
        labelled("Calculated checksum", hexOrDashes(facts.figures.calculatedChecksum, 2)),
        labelled("Integrity", integrityWord(facts.integrity)),
        labelled("Sub Vendor ID", facts.subVendorId ? "0x" + *facts.subVendorId : "--"),
        labelled("Sub System ID", facts.subSystemId ? "0x" + *facts.subSystemId : "--"),
        labelled("Core clock", clockLine(facts.core, false)),
        labelled("Memory clock", clockLine(facts.memory, true)),
    };
    for (std::size_t i = 0; i < timings.size(); ++i)
        lines.push_back(labelled(captionLabel(timings[i].caption), number(facts.timingValues[i])));
    lines.push_back(labelled("Memory voltage", facts.voltage.value_or("--")));
    lines.push_back(labelled("Display messages", onOff(facts.displayMessages)));
    lines.push_back(labelled("Soft TV", onOff(facts.softTv)));
    lines.push_back(labelled("Message color", listedValue(facts.messageColor, facts.messageColorName)));
    lines.push_back(labelled("Display time", listedValue(facts.displayTime, displayTimeItem(facts.displayTime))));
    lines.push_back(labelled("TV mode", listedValue(facts.tvModeCode, facts.tvMode)));
    lines.push_back(labelled("Sign-on", orDashes(facts.signOn)));
    return lines;
}

// A file that cannot be read ends inside loadImage with a CliError, so both paths here return 0.
int runInfo(const std::string& file, bool json)
{
    const ByteStore image = loadImage(file);
    if (json) {
        printJson(std::cout, infoJson(file, image));
        return 0;
    }
    for (const std::string& line : infoLines(file, image))
        printLine(std::cout, line);
    return 0;
}

}  // namespace sorvane::cli
