// A profile for apply, read and checked as apply reads it: every key takes the
// JSON type its value is written in and refuses every other, a number too large
// to hold is refused as the key's other wrong values are, and a profile read as it
// comes in (standard input) stops at the size of the largest image file.

#include "cli/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "cli/errors.h"
#include "image/filecalls.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::cli;
using ::testing::HasSubstr;

namespace {

// The profile holding `value` under `key`, "boot.soft_tv" in the object "boot".
std::string profileWith(const std::string& key, const std::string& value)
{
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos)
        return "{\"" + key + "\": " + value + "}";
    return "{\"" + key.substr(0, dot) + "\": {\"" + key.substr(dot + 1) + "\": " + value + "}}";
}

// What apply says of a profile before it reads the image; empty when it takes it.
std::string refusal(const std::string& profile)
{
    try {
        profileEdits(parseProfile(profile));
    } catch (const CliError& e) {
        EXPECT_EQ(e.code(), exitBadUsage) << e.what();
        return e.what();
    }
    return {};
}

enum JsonType { Boolean, Integer, Float, Text, List, Object };

struct JsonValue {
    JsonType type;
    const char* name;
    const char* text;
};

constexpr std::array<JsonValue, 7> jsonValues{{
    {Boolean, "true", "true"},
    {Boolean, "false", "false"},
    {Integer, "integer", "7"},
    {Float, "fraction", "7.5"},
    {Text, "text", "\"7\""},
    {List, "list", "[\"on\"]"},
    {Object, "object", "{\"on\": true}"},
}};

struct KeyTypes {
    const char* key;
    const char* expected;          // the message's "... is expected"
    std::vector<JsonType> takes;   // the types it takes
};

}  // namespace

// Each key of a profile against each JSON type: a type the key takes may still
// hold a value its editor does not offer, but it is never refused for its type;
// every other type is refused, naming the key and what it takes.
class ProfileValueType : public ::testing::TestWithParam<KeyTypes> {};

TEST_P(ProfileValueType, IsTheOneTheKeyTakesOrRefused)
{
    const KeyTypes& k = GetParam();
    for (const JsonValue& value : jsonValues) {
        const std::string said = refusal(profileWith(k.key, value.text));
        const bool takes = std::find(k.takes.begin(), k.takes.end(), value.type) != k.takes.end();
        if (takes)
            EXPECT_THAT(said, ::testing::Not(HasSubstr("is expected"))) << value.name;
        else
            EXPECT_EQ(said, std::string(k.key) + ": " + k.expected + " is expected") << value.name;
    }
    EXPECT_EQ(refusal(profileWith(k.key, "null")), "") << "a null is passed over";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ProfileValueType,
    ::testing::Values(KeyTypes{"sub_vendor_id", "a text", {Text}}, KeyTypes{"sub_system_id", "a text", {Text}},
                      KeyTypes{"core_clock_mhz", "a whole number", {Integer}},
                      KeyTypes{"mem_clock_mhz", "a whole number", {Integer}},
                      KeyTypes{"memory_voltage", "a text", {Text}},
                      KeyTypes{"boot.display_messages", "true or false", {Boolean}},
                      KeyTypes{"boot.soft_tv", "true or false", {Boolean}},
                      KeyTypes{"boot.message_color", "a whole number or a name", {Integer, Text}},
                      KeyTypes{"boot.display_time", "a whole number", {Integer}},
                      KeyTypes{"boot.tv_mode", "a text", {Text}}, KeyTypes{"signon", "a text", {Text}},
                      KeyTypes{"timings.tRP", "a whole number", {Integer}},
                      // Keys info --json prints and apply passes over take any plain value.
                      KeyTypes{"size", "a number, a text, true or false", {Boolean, Integer, Float, Text}}),
    [](const auto& info) { return sorvane::test::caseName(info.param.key); });

struct TooLarge {
    const char* name;
    std::string profile;
    std::string message;
};

class ProfileNumberTooLarge : public ::testing::TestWithParam<TooLarge> {};

// A number past what the parser holds is refused as other wrong values are, its
// text quoted only as far as any value is.
TEST_P(ProfileNumberTooLarge, IsRefusedNamingTheKey)
{
    const std::string said = refusal(GetParam().profile);
    EXPECT_EQ(said, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileNumberTooLarge,
    ::testing::Values(
        TooLarge{"Exponent", R"({"core_clock_mhz": 1e999})",
                 "core_clock_mhz: \"1e999\" is not a clock the list offers: 85 to 300 in steps of 1, 305 to 400 in "
                 "steps of 5 (MHz)"},
        TooLarge{"Digits", "{\"boot\": {\"display_time\": -" + std::string(400, '9') + "}}",
                 "boot.display_time: \"-" + std::string(39, '9') + "...\" is not allowed: a whole number from 0 to 60"},
        TooLarge{"Timing", R"({"timings": {"tRP": 1e999}})",
                 "timings.tRP: \"1e999\" is not allowed: a whole number from 0 to 15"},
        TooLarge{"ForAText", R"({"signon": 2e400})", "signon: a text is expected"},
        TooLarge{"ForAnObject", R"({"boot": 1e999})", "boot: an object is expected, as info --json prints it"},
        TooLarge{"KeyPassedOver", R"({"size": 1e999})", "size: \"1e999\" is a number too large to read"},
        TooLarge{"NoObject", "1e999", "a profile is one JSON object, as info --json prints it"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- read as it comes in ------------------------------------------------------------------

// A stream written by a thread and read as standard input is read. Closing the
// reading end stops the writer.
struct Feed {
    explicit Feed(std::string text)
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        writer = std::thread([this, text = std::move(text)] {
            for (std::size_t done = 0; done < text.size();) {
                const ssize_t n = ::send(ends[1], text.data() + done, text.size() - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;  // the reader stopped
                done += static_cast<std::size_t>(n);
            }
            ::close(ends[1]);
        });
    }
    ~Feed()
    {
        ::close(ends[0]);
        writer.join();
    }
    int in() const { return ends[0]; }

    int ends[2] = {-1, -1};
    std::thread writer;
};

// The limit of an image file, lowered for the test and put back.
struct SizeLimit {
    explicit SizeLimit(std::int64_t bytes) : old(std::exchange(imageSizeLimit(), bytes)) {}
    ~SizeLimit() { imageSizeLimit() = old; }
    std::int64_t old;
};

TEST(ProfileFromAnOpenFile, IsReadUpToTheSizeOfTheLargestImageFile)
{
    const SizeLimit limit(4096);
    const std::string profile = R"({"core_clock_mhz": 300})";
    {
        Feed feed(profile + std::string(4096 - profile.size(), ' '));
        EXPECT_EQ(profileEdits(parseProfileFrom(feed.in())).size(), 1u);
    }
    // One byte more, and far more than a pipe holds: not read to its end.
    for (const std::size_t tail : {4097 - profile.size(), std::size_t{1} << 20}) {
        Feed feed(profile + std::string(tail, ' '));
        try {
            parseProfileFrom(feed.in());
            ADD_FAILURE() << "read past the limit";
        } catch (const CliError& e) {
            EXPECT_EQ(e.code(), exitFailed);
            EXPECT_STREQ(e.what(), "cannot read the profile: it is 2 GiB or larger");
        }
    }
}
