#pragma once
// One table of picks, shared by the field tests, the tab tests and the command
// line tests: for each, what the user picks on a tab, the same choice given to
// `sorvane-cli set` and as a profile for `apply`, and the bytes written, spelled
// out by hand. The field test makes the tab's own call, the tab test drives the
// real control, the command line test runs the program. All must land on the
// bytes listed, so the editor and the command line can never disagree.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fields/boot.h"
#include "fields/clocks.h"
#include "fields/ids.h"
#include "fields/signon.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "support/biosbuilder.h"
#include "support/recordingmessages.h"

namespace sorvane::test {

struct Patch {
    Pos pos;
    Bytes bytes;
};

// What the user does on the tab: picks item `value` of a list, ticks (1) or
// clears (0) a box, or types `text` into an ID field or into the sign-on memo
// ('\n' for Enter) and presses Apply.
struct TabAction {
    TabAction(std::string control, int value, std::string text = {})
        : control(std::move(control)), value(value), text(std::move(text))
    {
    }
    std::string control;  // the control's object name
    int value;
    std::string text;     // UTF-8
};

struct SettingCase {
    std::string name;
    std::vector<Patch> before;               // the default test image, then these bytes
    std::function<void(ByteStore&)> pick;    // the call the tab makes for the pick
    TabAction action;                        // the pick as the user makes it
    std::vector<std::string> options;        // the same pick for `set`
    std::string profile;                     // the same pick for `apply`
    std::vector<Patch> written;              // the bytes the pick leaves
};

inline std::string repeated(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

inline Bytes imageBefore(const SettingCase& c)
{
    BiosBuilder builder;
    for (const Patch& patch : c.before)
        for (std::size_t i = 0; i < patch.bytes.size(); ++i)
            builder.at(static_cast<std::size_t>(patch.pos) + i, {patch.bytes[i]});
    return builder.fixChecksum().bytes();
}

namespace picks {

// The clock tabs' pickCoreClock / pickMemoryClock: the picked item's index.
inline std::function<void(ByteStore&)> clock(Pos clockPos, int mhz)
{
    return [clockPos, mhz](ByteStore& image) { writeClock(image, clockPos, indexFromClock(mhz)); };
}

// The timing tab's pickHighNibble / pickLowNibble / pickWholeByte: item index = value.
inline std::function<void(ByteStore&)> timing(std::string_view key, int value)
{
    return [key, value](ByteStore& image) {
        const Timing& t = *findTiming(key);
        RecordingMessages messages;
        writeTiming(image, messages, t.pos, t.part, value);
    };
}

// The voltage tab's pickMemoryVoltage: 0 Hynix, 1 Samsung.
inline std::function<void(ByteStore&)> voltage(int index)
{
    return [index](ByteStore& image) { writeVoltage(image, index); };
}

// The Adv. Info tab's writeVendorId / writeSubsystemId: the text in the edit field.
inline std::function<void(ByteStore&)> subId(Pos pos, std::string text)
{
    return [pos, text](ByteStore& image) {
        RecordingMessages messages;
        writeSubId(image, messages, pos, text);
    };
}

// The boot tab's check boxes: writeBootMessagesFlag / writeSoftTvFlag.
inline std::function<void(ByteStore&)> bootFlag(BootFlag flag, bool on)
{
    return [flag, on](ByteStore& image) { writeBootFlag(image, flag, on); };
}

// The boot tab's pickMessageColor / pickDisplayTime / pickTvMode: the item's index.
inline std::function<void(ByteStore&)> messageColor(int index)
{
    return [index](ByteStore& image) { writeMessageColor(image, index); };
}
inline std::function<void(ByteStore&)> displayTime(int index)
{
    return [index](ByteStore& image) { writeDisplayTime(image, index); };
}
inline std::function<void(ByteStore&)> tvMode(int index)
{
    return [index](ByteStore& image) { writeTvMode(image, index); };
}

// The sign-on memo's Apply with the memo holding `memo`.
inline std::function<void(ByteStore&)> signOn(std::u16string memo)
{
    return [memo](ByteStore& image) { writeSignOnText(image, *signOnFromMemoText(memo)); };
}

}  // namespace picks

inline const std::vector<SettingCase>& settingCases()
{
    static const std::vector<SettingCase> cases{
        {"CoreClock300", {}, picks::clock(coreClockPos, 300), {"coreClockList", 215},
         {"--core-clock", "300"}, R"({"core_clock_mhz": 300})",
         {{184, {0x29, 0x01}}, {187, {0x2C, 0x01}}}},
        {"CoreClock305FirstOfTheStepsOfFive", {}, picks::clock(coreClockPos, 305), {"coreClockList", 216},
         {"--core-clock", "305"}, R"({"core_clock_mhz": 305})",
         {{184, {0x3F, 0x02}}, {187, {0x31, 0x01}}}},
        {"CoreClock192GetsTheMendedPll", {}, picks::clock(coreClockPos, 192), {"coreClockList", 107},
         {"--core-clock", "192"}, R"({"core_clock_mhz": 192})",
         {{184, {0x6A, 0x23}}, {187, {0xC0, 0x00}}}},
        {"MemoryClock400", {}, picks::clock(memClockPos, 400), {"memoryClockList", 235},
         {"--mem-clock", "400"}, R"({"mem_clock_mhz": 400})",
         {{144, {0x37, 0x01}}, {147, {0x90, 0x01}}}},
        {"MemoryClock85", {{146, {0x5A}}}, picks::clock(memClockPos, 85), {"memoryClockList", 0},
         {"--mem-clock", "85"}, R"({"mem_clock_mhz": 85})",
         {{144, {0x46, 0x62, 0x5A, 0x55, 0x00}}}},
        {"LowNibbleKeepsTheHighOne", {{368, {0x5A}}}, picks::timing("tRRD", 12), {"trrdList", 12},
         {"--timing", "tRRD=12"}, R"({"timings": {"tRRD": 12}})",
         {{368, {0x5C}}}},
        {"HighNibbleKeepsTheLowOne", {{392, {0x5A}}}, picks::timing("tDPL", 3), {"tdplList", 3},
         {"--timing", "tDPL=3"}, R"({"timings": {"tDPL": 3}})",
         {{392, {0x3A}}}},
        {"HighNibbleTiming15", {{368, {0x5A}}}, picks::timing("tRP", 15), {"trpList", 15},
         {"--timing", "tRP=15"}, R"({"timings": {"tRP": 15}})",
         {{368, {0xFA}}}},
        {"LowNibbleTiming0", {{392, {0x21}}}, picks::timing("tCDLR", 0), {"tcdlrList", 0},
         {"--timing", "tCDLR=0"}, R"({"timings": {"tCDLR": 0}})",
         {{392, {0x20}}}},
        {"WholeByteTiming64", {}, picks::timing("tRAS", 64), {"trasList", 64},
         {"--timing", "tRAS=64"}, R"({"timings": {"tRAS": 64}})",
         {{384, {0x40}}}},
        {"WholeByteTimingAboveTheListPicked0", {{416, {0x41}}}, picks::timing("tMRD", 0), {"tmrdList", 0},
         {"--timing", "tMRD=0"}, R"({"timings": {"tMRD": 0}})",
         {{416, {0x00}}}},
        {"Samsung", {}, picks::voltage(1), {"memoryVoltageList", 1},
         {"--memory-voltage", "Samsung"}, R"({"memory_voltage": "Samsung"})",
         {{1342, {0x03, 0x83, 0x03, 0x83}}}},
        {"HynixOnASamsungImage", {{1342, {0x03, 0x83, 0x03, 0x83}}}, picks::voltage(0), {"memoryVoltageList", 0},
         {"--memory-voltage", "Hynix"}, R"({"memory_voltage": "Hynix"})",
         {{1342, {0x02, 0x82, 0x02, 0x82}}}},
        {"SubVendorIdOfThreeDigits", {}, picks::subId(vendorIdPos, "abc"), {"vendorIdEdit", -1, "abc"},
         {"--sub-vendor-id", "abc"}, R"({"sub_vendor_id": "abc"})",
         {{74, {0xBC, 0x0A}}}},
        {"SubSystemIdOfOneDigitWritesBothBytes", {}, picks::subId(subsysIdPos, "1"), {"subsystemIdEdit", -1, "1"},
         {"--sub-system-id", "1"}, R"({"sub_system_id": "1"})",
         {{76, {0x01, 0x00}}}},
        {"DisplayMessagesOnKeepsTheOtherBits", {{87, {0xDD}}}, picks::bootFlag(BootFlag::BootMessages, true),
         {"bootMessagesCheckBox", 1},
         {"--display-messages", "on"}, R"({"boot": {"display_messages": true}})",
         {{87, {0xFD}}}},
        {"DisplayMessagesOff", {{87, {0x22}}}, picks::bootFlag(BootFlag::BootMessages, false),
         {"bootMessagesCheckBox", 0},
         {"--display-messages", "off"}, R"({"boot": {"display_messages": false}})",
         {{87, {0x02}}}},
        {"SoftTvOn", {{87, {0x20}}}, picks::bootFlag(BootFlag::SoftTv, true), {"softTvCheckBox", 1},
         {"--soft-tv", "on"}, R"({"boot": {"soft_tv": true}})",
         {{87, {0x22}}}},
        {"MessageColorByName", {}, picks::messageColor(14), {"messageColorList", 14},
         {"--message-color", "White intensified"}, R"({"boot": {"message_color": "White intensified"}})",
         {{572, {0x0F}}}},
        {"MessageColorByNumber", {{572, {0x10}}}, picks::messageColor(3), {"messageColorList", 3},
         {"--message-color", "4"}, R"({"boot": {"message_color": 4}})",
         {{572, {0x04}}}},
        {"MessageColor1", {{572, {0x0E}}}, picks::messageColor(0), {"messageColorList", 0},
         {"--message-color", "1"}, R"({"boot": {"message_color": 1}})",
         {{572, {0x01}}}},
        {"DisplayTimeNone", {{86, {0x19}}}, picks::displayTime(0), {"displayTimeList", 0},
         {"--display-time", "0"}, R"({"boot": {"display_time": 0}})",
         {{86, {0x00}}}},
        {"DisplayTime", {}, picks::displayTime(25), {"displayTimeList", 25},
         {"--display-time", "25"}, R"({"boot": {"display_time": 25}})",
         {{86, {0x19}}}},
        {"DisplayTimeLongest", {}, picks::displayTime(60), {"displayTimeList", 60},
         {"--display-time", "60"}, R"({"boot": {"display_time": 60}})",
         {{86, {0x3C}}}},
        {"TvMode", {}, picks::tvMode(3), {"tvModeList", 3},
         {"--tv-mode", "PAL-N"}, R"({"boot": {"tv_mode": "PAL-N"}})",
         {{95, {0x09}}}},
        {"SignOnLineBreakIsCrLfAndTheByteAfterIsCleared", {{512, Bytes(60, 'x')}, {572, {0x07}}},
         picks::signOn(u"ABC\nDEF"), {"signOnEdit", -1, "ABC\nDEF"},
         {"--signon", "ABC\\nDEF"}, R"({"signon": "ABC\r\nDEF"})",
         {{512, {'A', 'B', 'C', 13, 10, 'D', 'E', 'F'}}, {520, Bytes(52, 0)}}},
        {"SignOnOfFullLengthOneBytePerCharacter", {}, picks::signOn(std::u16string(59, u'\u00E9')),
         {"signOnEdit", -1, repeated("\u00E9", 59)},
         {"--signon", repeated("\u00E9", 59)}, R"({"signon": ")" + repeated("\u00E9", 59) + R"("})",
         {{512, Bytes(59, 0xE9)}, {571, {0x00}}}},

        // ---- both ends of every range the pages offer ----
        {"CoreClock85", {}, picks::clock(coreClockPos, 85), {"coreClockList", 0},
         {"--core-clock", "85"}, R"({"core_clock_mhz": 85})",
         {{184, {0x46, 0x62}}, {187, {0x55, 0x00}}}},
        {"CoreClock400", {}, picks::clock(coreClockPos, 400), {"coreClockList", 235},
         {"--core-clock", "400"}, R"({"core_clock_mhz": 400})",
         {{184, {0x37, 0x01}}, {187, {0x90, 0x01}}}},
        {"MemoryClock300", {}, picks::clock(memClockPos, 300), {"memoryClockList", 215},
         {"--mem-clock", "300"}, R"({"mem_clock_mhz": 300})",
         {{144, {0x29, 0x01}}, {147, {0x2C, 0x01}}}},
        {"MemoryClock305", {{144, {0x7C, 0x08, 0x00, 0xC8, 0x00}}}, picks::clock(memClockPos, 305),
         {"memoryClockList", 216},
         {"--mem-clock", "305"}, R"({"mem_clock_mhz": 305})",
         {{144, {0x3F, 0x02, 0x00, 0x31, 0x01}}}},
        {"HighNibbleTiming0", {{368, {0x5A}}}, picks::timing("tRP", 0), {"trpList", 0},
         {"--timing", "tRP=0"}, R"({"timings": {"tRP": 0}})",
         {{368, {0x0A}}}},
        {"LowNibbleTrrd0", {{368, {0x5A}}}, picks::timing("tRRD", 0), {"trrdList", 0},
         {"--timing", "tRRD=0"}, R"({"timings": {"tRRD": 0}})",
         {{368, {0x50}}}},
        {"LowNibbleTiming15", {{368, {0x5A}}}, picks::timing("tRRD", 15), {"trrdList", 15},
         {"--timing", "tRRD=15"}, R"({"timings": {"tRRD": 15}})",
         {{368, {0x5F}}}},
        {"WholeByteTiming0", {{400, {0x20}}}, picks::timing("tRC", 0), {"trcList", 0},
         {"--timing", "tRC=0"}, R"({"timings": {"tRC": 0}})",
         {{400, {0x00}}}},
        {"MessageColor15", {{572, {0x07}}}, picks::messageColor(14), {"messageColorList", 14},
         {"--message-color", "15"}, R"({"boot": {"message_color": 15}})",
         {{572, {0x0F}}}},
    };
    return cases;
}

}  // namespace sorvane::test
