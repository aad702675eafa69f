#pragma once
// One table of picks, shared by the field tests and the command line tests: for
// each, what the user picks on a tab, the same choice given to `sorvane-cli set`
// and as a profile for `apply`, and the bytes written, spelled out by hand. The
// field test makes the tab's own call; the command line test runs the program.
// Both must land on the bytes listed, so the two can never disagree.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fields/clocks.h"
#include "fields/timings.h"
#include "fields/voltage.h"
#include "support/biosbuilder.h"
#include "support/recordingmessages.h"

namespace sorvane::test {

struct Patch {
    Pos pos;
    Bytes bytes;
};

struct SettingCase {
    std::string name;
    std::vector<Patch> before;               // the default test image, then these bytes
    std::function<void(ByteStore&)> pick;    // what the tab does for the pick
    std::vector<std::string> options;        // the same pick for `set`
    std::string profile;                     // the same pick for `apply`
    std::vector<Patch> written;              // the bytes the pick leaves
};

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

}  // namespace picks

inline const std::vector<SettingCase>& settingCases()
{
    static const std::vector<SettingCase> cases{
        {"CoreClock300", {}, picks::clock(coreClockPos, 300), {"--core-clock", "300"},
         R"({"core_clock_mhz": 300})", {{184, {0x29, 0x01}}, {187, {0x2C, 0x01}}}},
        {"CoreClock192GetsTheMendedPll", {}, picks::clock(coreClockPos, 192), {"--core-clock", "192"},
         R"({"core_clock_mhz": 192})", {{184, {0x6A, 0x23}}, {187, {0xC0, 0x00}}}},
        {"MemoryClock400", {}, picks::clock(memClockPos, 400), {"--mem-clock", "400"},
         R"({"mem_clock_mhz": 400})", {{144, {0x37, 0x01}}, {147, {0x90, 0x01}}}},
        {"MemoryClock85", {{146, {0x5A}}}, picks::clock(memClockPos, 85), {"--mem-clock", "85"},
         R"({"mem_clock_mhz": 85})", {{144, {0x46, 0x62, 0x5A, 0x55, 0x00}}}},
        {"LowNibbleKeepsTheHighOne", {{368, {0x5A}}}, picks::timing("tRRD", 12), {"--timing", "tRRD=12"},
         R"({"timings": {"tRRD": 12}})", {{368, {0x5C}}}},
        {"HighNibbleKeepsTheLowOne", {{392, {0x5A}}}, picks::timing("tDPL", 3), {"--timing", "tDPL=3"},
         R"({"timings": {"tDPL": 3}})", {{392, {0x3A}}}},
        {"WholeByteTiming64", {}, picks::timing("tRAS", 64), {"--timing", "tRAS=64"},
         R"({"timings": {"tRAS": 64}})", {{384, {0x40}}}},
        {"WholeByteTimingAboveTheListPicked0", {{416, {0x41}}}, picks::timing("tMRD", 0), {"--timing", "tMRD=0"},
         R"({"timings": {"tMRD": 0}})", {{416, {0x00}}}},
        {"Samsung", {}, picks::voltage(1), {"--memory-voltage", "Samsung"}, R"({"memory_voltage": "Samsung"})",
         {{1342, {0x03, 0x83, 0x03, 0x83}}}},
        {"HynixOnASamsungImage", {{1342, {0x03, 0x83, 0x03, 0x83}}}, picks::voltage(0),
         {"--memory-voltage", "Hynix"}, R"({"memory_voltage": "Hynix"})", {{1342, {0x02, 0x82, 0x02, 0x82}}}},
    };
    return cases;
}

}  // namespace sorvane::test
