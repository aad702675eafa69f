#include "cli/settings.h"

#include <array>
#include <charconv>

#include "cli/errors.h"
#include "cli/info.h"
#include "fields/clocks.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "image/imageops.h"
#include "image/imagetext.h"
#include "image/layout.h"

namespace sorvane::cli {

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A whole number of decimal digits only (no sign, no spaces); none for anything else.
std::optional<int> decimalValue(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int valueInRange(std::string_view text, int lowest, int highest)
{
    const std::optional<int> value = decimalValue(text);
    if (!value || *value < lowest || *value > highest)
        badUsage(inQuotes(text) + " is not allowed: a whole number from " + std::to_string(lowest) + " to " +
                 std::to_string(highest));
    return *value;
}

// Messages of a write that the command line has already ruled out by its checks.
class ThrowingMessages : public Messages {
public:
    void show(const std::string& text) override { throw std::runtime_error(text); }
};

// ---- clocks ------------------------------------------------------------------------

Writer clockWriter(Pos clockPos, std::string_view value)
{
    const std::optional<int> mhz = decimalValue(value);
    const std::optional<int> index = mhz ? clockItemIndex(*mhz) : std::nullopt;
    if (!index)
        badUsage(inQuotes(value) + " is not a clock the list offers: " + std::to_string(pllTableFirstMhz) +
                 " to 300 in steps of 1, 305 to " + std::to_string(pllTableLastMhz) + " in steps of 5 (MHz)");
    return [clockPos, index = *index](ByteStore& image) { writeClock(image, clockPos, index); };
}

Writer parseCoreClock(std::string_view value) { return clockWriter(coreClockPos, value); }
Writer parseMemoryClock(std::string_view value) { return clockWriter(memClockPos, value); }

// ---- memory voltage ----------------------------------------------------------------

std::string voltageNames()
{
    std::string names;
    for (const VoltagePattern& pattern : voltagePatterns)
        names += (names.empty() ? "" : " or ") + std::string(pattern.name);
    return names;
}

Writer parseMemoryVoltage(std::string_view value)
{
    const std::optional<int> index = voltageIndex(value);
    if (!index)
        badUsage(inQuotes(value) + " is not a memory voltage: " + voltageNames());
    return [index = *index](ByteStore& image) {
        // The editor switches only between the two known patterns.
        if (!readVoltage(image))
            throw std::runtime_error("the image holds neither memory voltage pattern at 1342-1345, so the "
                                     "Voltages tab cannot switch it either");
        writeVoltage(image, index);
    };
}

// ---- timings -----------------------------------------------------------------------

std::string timingNames()
{
    std::string names;
    for (const Timing& timing : timings)
        names += (names.empty() ? "" : ", ") + std::string(timing.key);
    return names;
}

Writer timingWriter(std::string_view name, std::string_view value)
{
    const Timing* timing = findTiming(name);
    if (!timing)
        badUsage(inQuotes(name) + " is not a timing: " + timingNames());
    const int v = valueInRange(value, 0, timingItemCount(timing->part) - 1);
    return [timing, v](ByteStore& image) {
        ThrowingMessages messages;
        writeTiming(image, messages, timing->pos, timing->part, v);
    };
}

// ---- the table ---------------------------------------------------------------------

constexpr std::array<SettingSpec, 3> specs{{
    {"core-clock", "MHZ", "3D core clock, one of the list's clocks (85-300, 305-400 in steps of 5)",
     "core_clock_mhz", ProfileType::Integer, false, parseCoreClock},
    {"mem-clock", "MHZ", "3D memory clock, one of the list's clocks (85-300, 305-400 in steps of 5)",
     "mem_clock_mhz", ProfileType::Integer, false, parseMemoryClock},
    {"memory-voltage", "Hynix|Samsung", "Memory voltage pattern; only on an image that holds one of the two",
     "memory_voltage", ProfileType::Text, false, parseMemoryVoltage},
}};

// ---- values as text ----------------------------------------------------------------

// \n, \r, \\ and \xNN in image text given on the command line.
std::string unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == 'n' || next == 'r' || next == '\\') {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && hexDigitValue(text[i + 2]) >= 0 &&
                   hexDigitValue(text[i + 3]) >= 0) {
            out += static_cast<char>(hexValue(text.substr(i + 2, 2)));
            i += 3;
        } else {
            badUsage("a backslash starts \\n, \\r, \\\\ or \\xNN (two hex digits)");
        }
    }
    return out;
}

std::string imageBytes(std::string_view utf8)
{
    const ImageTextResult result = utf8ToLatin1(utf8);
    if (result.malformed)
        badUsage("the text is not valid UTF-8");
    if (!result.ok())
        badUsage(inQuotes(result.refused) + " has no one-byte code; image text takes the characters U+0000 to U+00FF");
    return result.bytes;
}

Edit checkedEdit(std::string source, const std::function<Writer()>& parse)
{
    try {
        return {source, parse()};
    } catch (const CliError& e) {
        throw CliError(e.code(), source + ": " + e.what());
    }
}

std::string profileValueText(const SettingSpec& spec, const Json& value)
{
    const bool integer = value.is_number_integer();
    switch (spec.profileType) {
    case ProfileType::Integer:
        if (integer)
            return value.dump();
        badUsage("a whole number is expected");
    case ProfileType::Boolean:
        if (value.is_boolean())
            return value.get<bool>() ? "on" : "off";
        badUsage("true or false is expected");
    case ProfileType::Text:
        if (value.is_string())
            return spec.imageText ? imageBytes(value.get<std::string>()) : value.get<std::string>();
        badUsage("a text is expected");
    case ProfileType::IntegerOrText:
        if (integer)
            return value.dump();
        if (value.is_string())
            return value.get<std::string>();
        badUsage("a whole number or a name is expected");
    }
    badUsage("a value of another type is expected");
}

const SettingSpec* specOfKey(std::string_view key)
{
    for (const SettingSpec& spec : specs)
        if (spec.profileKey == key)
            return &spec;
    return nullptr;
}

// The profile's keys with the objects of `info --json` opened one level: "boot.soft_tv".
std::vector<std::pair<std::string, const Json*>> flattened(const Json& object)
{
    std::vector<std::pair<std::string, const Json*>> keys;
    for (const auto& [key, value] : object.items()) {
        if (!value.is_object()) {
            keys.emplace_back(key, &value);
            continue;
        }
        for (const auto& [inner, innerValue] : value.items())
            keys.emplace_back(key + "." + inner, &innerValue);
    }
    return keys;
}

bool printedByInfo(const std::string& key)
{
    static const std::vector<std::pair<std::string, const Json*>> known = [] {
        static const Json empty = infoJson("", ByteStore());
        return flattened(empty);
    }();
    for (const auto& [name, value] : known)
        if (name == key)
            return true;
    return false;
}

Edit profileEdit(const std::string& key, const Json& value)
{
    const std::string timingPrefix = std::string(timingsKey) + ".";
    if (key.starts_with(timingPrefix)) {
        const std::string name = key.substr(timingPrefix.size());
        return checkedEdit(key, [&] {
            if (!value.is_number_integer())
                badUsage("a whole number is expected");
            return timingWriter(name, value.dump());
        });
    }
    const SettingSpec* spec = specOfKey(key);
    return checkedEdit(key, [&] { return spec->parse(profileValueText(*spec, value)); });
}

}  // namespace

std::span<const SettingSpec> settingSpecs() { return specs; }

Edit optionEdit(const SettingSpec& spec, std::string_view value)
{
    return checkedEdit("--" + std::string(spec.option), [&] {
        return spec.parse(spec.imageText ? unescaped(imageBytes(value)) : std::string(value));
    });
}

Edit timingOptionEdit(std::string_view nameValue)
{
    return checkedEdit("--timing", [&] {
        const std::size_t equals = nameValue.find('=');
        if (equals == std::string_view::npos)
            badUsage(inQuotes(nameValue) + " is not NAME=VALUE (for example tRP=5)");
        return timingWriter(nameValue.substr(0, equals), nameValue.substr(equals + 1));
    });
}

std::vector<Edit> profileEdits(const Json& profile)
{
    if (!profile.is_object())
        badUsage("a profile is one JSON object, as info --json prints it");
    std::vector<Edit> edits;
    for (const auto& [key, value] : flattened(profile)) {
        const bool editable = key.starts_with(std::string(timingsKey) + ".") || specOfKey(key);
        if (!editable && !printedByInfo(key))
            badUsage(key + ": not a key of info --json");
        if (editable && !value->is_null())
            edits.push_back(profileEdit(key, *value));
    }
    return edits;
}

void applyEdits(ByteStore& image, const std::vector<Edit>& edits)
{
    for (const Edit& edit : edits) {
        try {
            edit.write(image);
        } catch (const std::exception& e) {
            failed(edit.source + ": " + e.what());
        }
    }
}

}  // namespace sorvane::cli
