#include "cli/settings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <istream>
#include <streambuf>

#include <unistd.h>

#include "cli/errors.h"
#include "cli/info.h"
#include "fields/boot.h"
#include "fields/clocks.h"
#include "fields/ids.h"
#include "fields/signon.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "image/filecalls.h"
#include "image/imageops.h"
#include "image/imagetext.h"
#include "image/layout.h"

namespace sorvane::cli {

namespace {

// Values and keys are quoted in messages as far as this: a key of 20 MB is not
// echoed whole.
constexpr std::size_t quotedLength = 40;

// The text, or its first characters and "..." when it is longer.
std::string shortened(std::string_view text)
{
    if (text.size() <= quotedLength)
        return std::string(text);
    std::size_t keep = quotedLength;
    while (keep > 0 && (static_cast<std::uint8_t>(text[keep]) & 0xC0) == 0x80)
        --keep;  // not inside a UTF-8 character
    return std::string(text.substr(0, keep)) + "...";
}

std::string inQuotes(std::string_view text) { return "\"" + shortened(text) + "\""; }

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

// ---- sub IDs -----------------------------------------------------------------------

Writer subIdWriter(Pos pos, std::string_view value)
{
    // The hex form info prints ("0x18CA") is taken too.
    const std::string_view digits = subIdDigitsOf(value);
    if (digits.empty())
        badUsage("an ID has one to four hex digits");
    if (const std::optional<std::string_view> problem = subIdTextProblem(digits))
        badUsage(inQuotes(value) + ": " + std::string(*problem));
    return [pos, text = std::string(digits)](ByteStore& image) {
        ThrowingMessages messages;
        writeSubId(image, messages, pos, text);
    };
}

Writer parseSubVendorId(std::string_view value) { return subIdWriter(vendorIdPos, value); }
Writer parseSubSystemId(std::string_view value) { return subIdWriter(subsysIdPos, value); }

// ---- boot settings -----------------------------------------------------------------

Writer bootFlagWriter(BootFlag flag, std::string_view value)
{
    if (value != "on" && value != "off")
        badUsage(inQuotes(value) + " is not allowed: on or off");
    return [flag, on = value == "on"](ByteStore& image) { writeBootFlag(image, flag, on); };
}

Writer parseDisplayMessages(std::string_view value) { return bootFlagWriter(BootFlag::BootMessages, value); }
Writer parseSoftTv(std::string_view value) { return bootFlagWriter(BootFlag::SoftTv, value); }

template <std::size_t N, class Name>
std::string itemNames(const std::array<Name, N>& items, std::string_view (*nameOf)(const Name&))
{
    std::string names;
    for (const Name& item : items)
        names += (names.empty() ? "" : ", ") + std::string(nameOf(item));
    return names;
}

template <std::size_t N, class Name>
std::optional<int> itemIndex(const std::array<Name, N>& items, std::string_view (*nameOf)(const Name&),
                             std::string_view value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (nameOf(items[i]) == value)
            return static_cast<int>(i);
    return std::nullopt;
}

std::string_view colorName(const std::string_view& name) { return name; }
std::string_view tvModeName(const TvMode& mode) { return mode.name; }

Writer parseMessageColor(std::string_view value)
{
    std::optional<int> index = itemIndex(messageColorNames, colorName, value);
    if (const std::optional<int> number = decimalValue(value);
        number && *number >= 1 && *number <= static_cast<int>(messageColorNames.size()))
        index = *number - 1;
    if (!index)
        badUsage(inQuotes(value) + " is not a message color: 1 to " + std::to_string(messageColorNames.size()) +
                 " or a name: " + itemNames(messageColorNames, colorName));
    return [index = *index](ByteStore& image) { writeMessageColor(image, index); };
}

Writer parseDisplayTime(std::string_view value)
{
    const int tenths = valueInRange(value, 0, displayTimeItemCount - 1);
    return [tenths](ByteStore& image) { writeDisplayTime(image, tenths); };
}

Writer parseTvMode(std::string_view value)
{
    const std::optional<int> index = itemIndex(tvModes, tvModeName, value);
    if (!index)
        badUsage(inQuotes(value) + " is not a TV mode: " + itemNames(tvModes, tvModeName));
    return [index = *index](ByteStore& image) { writeTvMode(image, index); };
}

// ---- sign-on text ------------------------------------------------------------------

Writer signOnWriter(std::string bytes)
{
    if (bytes.find('\0') != std::string::npos)
        badUsage("the sign-on text cannot hold a zero byte: it would end the text there");
    if (bytes.size() > static_cast<std::size_t>(signonLen))
        badUsage("the text takes " + std::to_string(bytes.size()) + " bytes (a line break two); the field holds " +
                 std::to_string(signonLen));
    return [bytes = std::move(bytes)](ByteStore& image) { writeSignOnText(image, bytes); };
}

// A profile holds the stored bytes as they are, line breaks as CR LF.
Writer parseSignOnBytes(std::string_view bytes) { return signOnWriter(std::string(bytes)); }

// ---- the table ---------------------------------------------------------------------

constexpr std::array<Setting, 11> settingTable{{
    {"sub-vendor-id", "HEX", "Sub vendor ID, one to four hex digits, written as a 16-bit number", "sub_vendor_id",
     ProfileType::Text, TextForm::Plain, parseSubVendorId},
    {"sub-system-id", "HEX", "Sub system ID, one to four hex digits, written as a 16-bit number", "sub_system_id",
     ProfileType::Text, TextForm::Plain, parseSubSystemId},
    {"core-clock", "MHZ", "3D core clock, one of the list's clocks (85-300, 305-400 in steps of 5)",
     "core_clock_mhz", ProfileType::Integer, TextForm::Plain, parseCoreClock},
    {"mem-clock", "MHZ", "3D memory clock, one of the list's clocks (85-300, 305-400 in steps of 5)",
     "mem_clock_mhz", ProfileType::Integer, TextForm::Plain, parseMemoryClock},
    {"memory-voltage", "Hynix|Samsung", "Memory voltage pattern; only on an image that holds one of the two",
     "memory_voltage", ProfileType::Text, TextForm::Plain, parseMemoryVoltage},
    {"display-messages", "on|off", "Display Boot Messages", "boot.display_messages", ProfileType::Boolean,
     TextForm::Plain, parseDisplayMessages},
    {"soft-tv", "on|off", "Soft setting for TV", "boot.soft_tv", ProfileType::Boolean, TextForm::Plain,
     parseSoftTv},
    {"message-color", "NAME|1-15", "Boot message color: Blue, Green, ... White intensified, or its number",
     "boot.message_color", ProfileType::IntegerOrText, TextForm::Plain, parseMessageColor},
    {"display-time", "TENTHS", "Boot message display time in tenths of a second, 0-60", "boot.display_time",
     ProfileType::Integer, TextForm::Plain, parseDisplayTime},
    {"tv-mode", "NTSC|PAL|PAL-M|PAL-N", "TV standard", "boot.tv_mode", ProfileType::Text, TextForm::Plain,
     parseTvMode},
    {"signon", "TEXT", "OEM sign-on text, at most 59 bytes; a line break (or \\n) is written as CR LF, \\xNN "
     "is the byte NN, \\\\ a backslash", "signon", ProfileType::Text, TextForm::ImageBytes, parseSignOnBytes},
}};

// ---- values as text ----------------------------------------------------------------

std::string imageBytes(std::string_view utf8)
{
    const ImageTextResult result = utf8ToLatin1(utf8);
    if (result.malformed)
        badUsage("the text is not valid UTF-8");
    if (!result.ok())
        badUsage(inQuotes(result.refused) + " has no one-byte code; image text takes the characters U+0000 to U+00FF");
    return result.bytes;
}

// The sign-on text given on the command line, read as the editor's memo reads
// typed text: every line break (or \n) is one, written CR LF; \xNN stands for the
// byte NN and \\ for a backslash.
std::string signOnOptionBytes(std::string_view utf8)
{
    const std::string typed = imageBytes(utf8);
    std::u16string memo;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(typed[i]);
        const std::string_view rest = std::string_view(typed).substr(i);
        if (c != '\\') {
            memo += static_cast<char16_t>(c);
        } else if (rest.starts_with("\\n")) {
            memo += u'\n';
            ++i;
        } else if (rest.starts_with("\\\\")) {
            memo += u'\\';
            ++i;
        } else if (rest.size() >= 4 && rest[1] == 'x' && isHex(rest.substr(2, 2))) {
            const auto b = static_cast<std::uint8_t>(hexValue(rest.substr(2, 2)));
            if (b == 0)
                badUsage("the sign-on text cannot hold a zero byte: it would end the text there");
            memo += memoCharFromByte(b);
            i += 3;
        } else {
            badUsage("a backslash starts \\n, \\\\ or \\xNN (two hex digits)");
        }
    }
    const std::optional<std::string> bytes = signOnFromMemoText(normalizeLineBreaks(memo));
    if (!bytes)
        badUsage("the sign-on text holds a character without a one-byte code");
    return *bytes;
}

Edit checkedEdit(std::string source, const std::function<Writer()>& parse)
{
    try {
        return {source, parse()};
    } catch (const CliError& e) {
        throw CliError(e.code(), source + ": " + e.what());
    }
}

std::string_view expectedText(ProfileType type)
{
    switch (type) {
    case ProfileType::Integer: return "a whole number";
    case ProfileType::Boolean: return "true or false";
    case ProfileType::Text: return "a text";
    case ProfileType::IntegerOrText: break;
    }
    return "a whole number or a name";
}

[[noreturn]] void expected(std::string_view what) { badUsage(std::string(what) + " is expected"); }

// The text of a whole number for a setting that takes one.
std::string wholeNumberText(const Setting& setting, std::string text)
{
    if (setting.profileType != ProfileType::Integer && setting.profileType != ProfileType::IntegerOrText)
        expected(expectedText(setting.profileType));
    return text;
}

std::string profileValueText(const Setting& setting, const Json& value)
{
    const ProfileType type = setting.profileType;
    if (value.is_number_integer())
        return wholeNumberText(setting, value.dump());
    if (type == ProfileType::Boolean && value.is_boolean())
        return value.get<bool>() ? "on" : "off";
    if (!value.is_string() || (type != ProfileType::Text && type != ProfileType::IntegerOrText))
        expected(expectedText(type));
    return setting.textForm == TextForm::ImageBytes ? imageBytes(value.get<std::string>()) : value.get<std::string>();
}

const Setting* settingOfKey(std::string_view key)
{
    for (const Setting& setting : settingTable)
        if (setting.profileKey == key)
            return &setting;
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

// The keys of `info --json`, the objects opened as in a profile.
const std::vector<std::pair<std::string, const Json*>>& infoKeys()
{
    static const Json empty = infoJson("", ByteStore());
    static const std::vector<std::pair<std::string, const Json*>> keys = flattened(empty);
    return keys;
}

bool printedByInfo(const std::string& key)
{
    return std::any_of(infoKeys().begin(), infoKeys().end(), [&](const auto& known) { return known.first == key; });
}

bool isInfoObject(std::string_view key)
{
    return std::any_of(infoKeys().begin(), infoKeys().end(), [&](const auto& known) {
        return known.first.size() > key.size() && known.first.starts_with(key) && known.first[key.size()] == '.';
    });
}

bool isTimingKey(std::string_view key) { return key.starts_with(timingsKey) && key.substr(timingsKey.size()).starts_with("."); }

// A key of a profile ("boot.soft_tv" for the key in the object "boot") is one that
// apply writes or that info --json prints; the first other key ends the command.
void checkProfileKey(const std::string& key)
{
    if (isTimingKey(key)) {
        const std::string_view name = std::string_view(key).substr(timingsKey.size() + 1);
        if (!findTiming(name))
            badUsage(shortened(key) + ": " + inQuotes(name) + " is not a timing: " + timingNames());
        return;
    }
    if (!settingOfKey(key) && !printedByInfo(key) && !isInfoObject(key))
        badUsage(shortened(key) + ": not a key of info --json");
}

// A value of the wrong type: the key and what it takes.
[[noreturn]] void wrongType(const std::string& key)
{
    if (isInfoObject(key))
        badUsage(shortened(key) + ": an object is expected, as info --json prints it");
    std::string_view what = "a number, a text, true or false";  // the keys apply passes over
    if (isTimingKey(key))
        what = "a whole number";
    else if (const Setting* setting = settingOfKey(key))
        what = expectedText(setting->profileType);
    badUsage(shortened(key) + ": " + std::string(what) + " is expected");
}

constexpr const char* notAProfileText = "a profile is one JSON object, as info --json prints it";

Edit profileEdit(const std::string& key, const Json& value)
{
    if (isTimingKey(key)) {
        return checkedEdit(key, [&] {
            if (!value.is_number_integer())
                expected("a whole number");
            return timingWriter(key.substr(timingsKey.size() + 1), value.dump());
        });
    }
    const Setting* setting = settingOfKey(key);
    return checkedEdit(key, [&] { return setting->parse(profileValueText(*setting, value)); });
}

// One key of a profile and its value: refused, passed over, or an edit.
void addProfileEdit(std::vector<Edit>& edits, const std::string& key, const Json& value)
{
    checkProfileKey(key);
    if (value.is_null())
        return;
    if (isTimingKey(key) || settingOfKey(key))
        edits.push_back(profileEdit(key, value));
    else if (value.is_structured())
        wrongType(key);
}

// A number too large for the parser to hold (1e999, thousands of digits) fits no
// field: it is refused as the key's other wrong values are, quoted only in part.
[[noreturn]] void numberTooLarge(const std::string& key, const std::string& number)
{
    if (isTimingKey(key))
        checkedEdit(key, [&] { return timingWriter(key.substr(timingsKey.size() + 1), number); });
    else if (const Setting* setting = settingOfKey(key))
        checkedEdit(key, [&] { return setting->parse(wholeNumberText(*setting, number)); });
    else if (isInfoObject(key))
        wrongType(key);
    badUsage(shortened(key) + ": " + inQuotes(number) + " is a number too large to read");
}

// Builds the profile as the parser reads it and checks every key as it comes, so
// that the first key refused ends the reading: a profile of a million unknown keys
// is answered at its first, also while it is still coming in. A profile is one
// object whose values are plain, or objects of plain values for the objects of
// info --json: nothing deeper is ever kept.
class ProfileReader : public nlohmann::json_sax<Json> {
public:
    // Called before a syntax error is reported: a failed read of the input ends
    // the reading too, and is the error to tell.
    explicit ProfileReader(std::function<void()> checkInput = {}) : checkInput_(std::move(checkInput)) {}

    Json profile;

    bool null() override { return value(nullptr); }
    bool boolean(bool b) override { return value(b); }
    bool number_integer(number_integer_t n) override { return value(n); }
    bool number_unsigned(number_unsigned_t n) override { return value(n); }
    bool number_float(number_float_t n, const string_t&) override { return value(n); }
    bool string(string_t& text) override { return value(std::move(text)); }
    bool binary(binary_t&) override { return value(nullptr); }  // JSON text has none

    bool start_object(std::size_t) override
    {
        if (depth_ == 0)
            profile = Json::object();
        else if (depth_ == 1 && isInfoObject(current_))
            profile[top_] = Json::object();
        else
            wrongType(current_);
        ++depth_;
        return true;
    }
    bool key(string_t& key) override
    {
        if (depth_ == 1) {
            checkProfileKey(key);
            top_ = current_ = key;  // known: short
        } else {
            current_ = top_ + "." + key;
            checkProfileKey(current_);
            inner_ = key;
        }
        return true;
    }
    bool end_object() override
    {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (depth_ == 0)
            badUsage(notAProfileText);
        wrongType(current_);
    }
    bool end_array() override { return true; }

    bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error) override
    {
        if (checkInput_)
            checkInput_();
        if (error.id == numberOverflow && depth_ == 0)
            badUsage(notAProfileText);
        if (error.id == numberOverflow)
            numberTooLarge(current_, lastToken);
        badUsage("not JSON: a syntax error at byte " + std::to_string(position));
    }

private:
    static constexpr int numberOverflow = 406;  // the parser's id for a number past a double's range

    bool value(Json v)
    {
        if (depth_ == 0)
            badUsage(notAProfileText);
        if (depth_ == 1)
            profile[top_] = std::move(v);
        else
            profile[top_][inner_] = std::move(v);
        return true;
    }

    std::function<void()> checkInput_;
    int depth_ = 0;
    std::string top_;      // the key at the top whose value is being read
    std::string inner_;    // inside an object: the key whose value is being read
    std::string current_;  // the key whose value comes next, "boot.soft_tv" inside an object
};

// An open file read a piece at a time as the parser asks, never past the limit
// of an image file: one byte more ends the input.
class CappedInput : public std::streambuf {
public:
    explicit CappedInput(int fd) : fd_(fd) {}

    // Why the input ended early; empty when it came to its end.
    std::string problem;

protected:
    int_type underflow() override
    {
        if (!problem.empty())
            return traits_type::eof();
        const auto limit = static_cast<std::uint64_t>(imageSizeLimit());
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), limit + 1 - read_));
        ssize_t n = 0;
        do {
            n = ::read(fd_, buffer_.data(), wanted);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            problem = std::strerror(errno);
        else if ((read_ += static_cast<std::uint64_t>(n)) > limit)
            problem = "it is 2 GiB or larger";
        if (n <= 0 || !problem.empty())
            return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    int fd_;
    std::uint64_t read_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace

std::span<const Setting> allSettings() { return settingTable; }

Edit optionEdit(const Setting& setting, std::string_view value)
{
    return checkedEdit("--" + std::string(setting.option), [&] {
        return setting.parse(setting.textForm == TextForm::ImageBytes ? signOnOptionBytes(value) : std::string(value));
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

Json parseProfile(std::string_view text)
{
    ProfileReader reader;
    Json::sax_parse(text, &reader);
    return std::move(reader.profile);
}

Json parseProfileFrom(int fd)
{
    CappedInput input(fd);
    const auto checkInput = [&] {
        if (!input.problem.empty())
            failed("cannot read the profile: " + input.problem);
    };
    std::istream stream(&input);
    ProfileReader reader(checkInput);
    Json::sax_parse(stream, &reader);
    checkInput();  // the end of the object may come before the limit, the end of the input not
    return std::move(reader.profile);
}

std::vector<Edit> profileEdits(const Json& profile)
{
    if (!profile.is_object())
        badUsage(notAProfileText);
    std::vector<Edit> edits;
    for (const auto& [key, value] : profile.items()) {
        if (!isInfoObject(key)) {
            addProfileEdit(edits, key, value);
            continue;
        }
        checkProfileKey(key);
        if (value.is_null())
            continue;
        if (!value.is_object())
            wrongType(key);
        for (const auto& [inner, innerValue] : value.items())
            addProfileEdit(edits, key + "." + inner, innerValue);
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
