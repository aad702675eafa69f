// sorvane-cli set, apply and fix-checksum: the editor's bytes, a dry run unless
// asked to write, and a save that never leaves a half-written file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "cli/clirun.h"
#include "support/casename.h"
#include "support/optionrom.h"
#include "support/settingcases.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;

namespace {

// Returns head with tail appended; head is taken by value, so the caller's list stays as it was.
// It puts a case's options after the fixed command words.
std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Two hex digits of a byte, as the dry-run and checksum lines print it.
std::string hexByte(std::uint8_t b) { return toHex(b, 2); }

}  // namespace

// ---- the shared table: the program writes what the tab writes ------------------------

class CliPick : public ::testing::TestWithParam<SettingCase> {};

// For each shared setting case, the bytes that set and apply write must equal what the editor's
// ByteStore holds after the same pick, with the checksum stored by checksummed. Both commands
// write to -o files, so the input file must stay as it was.
TEST_P(CliPick, SetAndApplyWriteTheBytesTheTabWrites)
{
    const SettingCase& c = GetParam();
    TempDir dir;
    const Bytes before = imageBefore(c);
    const std::string in = write(dir, "in.rom", before);
    ByteStore tab;
    tab.assign(before);
    c.pick(tab);
    // The expected image is the tab's bytes after c.pick with checksummed applied, the one end
    // result both commands must reach.
    const Bytes want = checksummed(Bytes(tab.bytes().begin(), tab.bytes().end()));

    // --force: a sub ID is half of the device identification the save checks.
    const CliRun set = cli(dir, joined({"set", in, "-o", (dir / "set.rom").string(), "--force"}, c.options));
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(slurp(dir / "set.rom"), want);

    // The profile text for the same pick comes with the case, so apply is held to the same
    // expected bytes as set.
    const std::string profile = writeText(dir, "profile.json", c.profile);
    const CliRun apply = cli(dir, {"apply", profile, in, "-o", (dir / "apply.rom").string(), "--force"});
    ASSERT_EQ(apply.code, 0) << apply.err;
    EXPECT_EQ(slurp(dir / "apply.rom"), want);

    EXPECT_EQ(slurp(in), before);
}

// Each instance is named through caseName from the case's name.
INSTANTIATE_TEST_SUITE_P(Cases, CliPick, ::testing::ValuesIn(settingCases()),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(CliSet, SeveralSettingsAtOnceAndInPlace)
{
    // Five settings in one call, two of them --timing, written in place.
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    const CliRun r = cli(dir, {"set", file, "--in-place", "--core-clock", "250", "--timing", "tRP=3", "--timing",
                               "tMRD=7", "--tv-mode", "PAL", "--signon", "Hi"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Bytes saved = slurp(file);
    // The expected bytes give each edited field its new value and change nothing else, then the
    // checksum is stored; 512 is where the sign-on text Hi goes.
    EXPECT_EQ(saved, checksummed(BiosBuilder()
                                     .at(184, {0x22, 0x01, 0x00, 0xFA, 0x00})
                                     .at(368, {0x30})
                                     .at(416, {0x07})
                                     .at(95, {0x01})
                                     .text(512, "Hi")
                                     .bytes()));
    // In-place saving first keeps the old file as NAME.bak and reports that, then reports the
    // save.
    EXPECT_THAT(r.out, HasSubstr("Kept " + file + " as it was in " + file + ".bak.\nSaved " + file + ".\n"));
    EXPECT_THAT(dir.entries(), ::testing::UnorderedElementsAre("card.rom", "card.rom.bak"));
    // The backup holds the unedited image, checksum included.
    EXPECT_EQ(slurp(file + ".bak"), BiosBuilder().bytes());
}

// ---- dry runs -----------------------------------------------------------------------

TEST(CliDryRun, ShowsTheBytesItWouldChangeAndWritesNothing)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    const auto mtime = std::filesystem::last_write_time(file);
    // With no -o and no --in-place, this is a dry run.
    const CliRun r = cli(dir, {"set", file, "--core-clock", "300"});
    ASSERT_EQ(r.code, 0) << r.err;
    // 300 MHz changes two fields, the PLL at 184-185 and the clock at 187-188, and therefore the
    // checksum too.
    const Bytes after = checksummed(BiosBuilder().at(184, {0x29, 0x01}).at(187, {0x2C, 0x01}).bytes());
    // Each line gives the field's name and byte range, its old and new value, then the raw bytes.
    // The clock is stored low byte first, so 200 is C8 00 and 300 is 2C 01. The checksum line
    // names byte 65535, the last byte of the 64 KiB image.
    EXPECT_EQ(r.out, "core clock PLL 184-185: 7C08 (198.9 MHz) -> 2901 (300.7 MHz)  [7C 08 -> 29 01]\n"
                     "core clock 187-188: 200 Mhz -> 300 Mhz  [C8 00 -> 2C 01]\n"
                     "checksum 65535: 0x" + hexByte(bytes.back()) + " -> 0x" + hexByte(after.back()) + "  [" +
                         hexByte(bytes.back()) + " -> " + hexByte(after.back()) + "]\n"
                     "Dry run: nothing written. Give -o OUT or --in-place to save.\n");
    EXPECT_EQ(slurp(file), bytes);
    // Neither the bytes nor the modification time change, and no backup or other file appears.
    EXPECT_EQ(std::filesystem::last_write_time(file), mtime);
    EXPECT_THAT(dir.entries(), ElementsAre("card.rom"));
}

TEST(CliDryRun, EveryWritingCommandWritesNothingWithoutOutput)
{
    TempDir dir;
    Bytes bytes = BiosBuilder().bytes();
    bytes.back() ^= 0x5A;  // fix-checksum has something to do
    const std::string file = write(dir, "card.rom", bytes);
    const std::string profile = writeText(dir, "p.json", R"({"mem_clock_mhz": 400})");
    // set, apply and fix-checksum each run without -o or --in-place; each must report a dry run
    // and leave the image and the folder as they were.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"set", file, "--tv-mode", "PAL"},
                                                  {"apply", profile, file}, {"fix-checksum", file}}) {
        const CliRun r = cli(dir, args);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr("Dry run: nothing written.")) << args[0];
        EXPECT_EQ(slurp(file), bytes) << args[0];
        EXPECT_THAT(dir.entries(), ::testing::UnorderedElementsAre("card.rom", "p.json")) << args[0];
    }
}

// ---- failed writes ------------------------------------------------------------------

TEST(CliSave, AFailedWriteLeavesTheOldFileIntact)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    // The disk takes only a few blocks more: the 64 KiB image does not fit.
    const CliRun full = cliIn(dir, {"set", file, "--in-place", "--core-clock", "300"}, "ulimit -f 8; ");
    // The file-size limit makes the write fail. The program must exit with 1, say the file was
    // left as it was, and not claim a save.
    EXPECT_EQ(full.code, 1);
    EXPECT_THAT(full.err, HasSubstr("was left as it was"));
    EXPECT_THAT(full.out, ::testing::Not(HasSubstr("Saved")));
    // The old bytes and the folder's entries are both unchanged: no backup and no partly written
    // temporary file remain.
    EXPECT_EQ(slurp(file), bytes);
    EXPECT_THAT(dir.entries(), ElementsAre("card.rom"));

    // A new file that could not be written whole is not made at all, and not said to be kept.
    const std::string fresh = (dir / "new.rom").string();
    const CliRun unmade = cliIn(dir, {"set", file, "-o", fresh, "--core-clock", "300"}, "ulimit -f 8; ");
    EXPECT_EQ(unmade.code, 1);
    // The system's error text, here File too large, comes first, then the sentence that the new
    // file was not created.
    EXPECT_THAT(unmade.err, HasSubstr("File too large\nThe file " + fresh + " was not created."));
    EXPECT_THAT(unmade.err, ::testing::Not(HasSubstr("left as it was")));
    EXPECT_THAT(dir.entries(), ElementsAre("card.rom"));

    // A folder that does not exist cannot take the file, and the input is left untouched.
    const std::string nowhere = (dir / "no-such-folder" / "out.rom").string();
    const CliRun missing = cli(dir, {"set", file, "-o", nowhere, "--core-clock", "300"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("Error cant save file: " + nowhere));
    EXPECT_EQ(slurp(file), bytes);
}

// ---- values the editor would not offer ------------------------------------------------

struct BadValue {
    // Each case holds the name of its test instance, the options placed after set FILE -o OUT, and
    // the part of the message that must appear.
    const char* name;
    std::vector<std::string> options;
    const char* message;  // a part of stderr
};

class CliBadValue : public ::testing::TestWithParam<BadValue> {};
// Exit 2 marks a value refused by the arguments themselves; the output file must not appear and
// the input must stay as it was.
TEST_P(CliBadValue, ExitsWithTwoNamingWhatIsAllowedAndWritesNothing)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    const CliRun r = cli(dir, joined({"set", file, "-o", (dir / "out.rom").string()}, GetParam().options));
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr(GetParam().message));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(file), bytes);
    EXPECT_THAT(dir.entries(), ElementsAre("card.rom"));
}

// Clock lists run from 85 to 300 in steps of 1 and then from 305, so 301 and 304 fall between the
// two runs. Nibble timings take 0 to 15 and byte timings 0 to 64. In the sign-on case, 58 x's plus
// \n count as 60 bytes because a line break takes two, one more than the field's 59. A setting
// given twice, and --in-place together with -o, are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadValue,
    ::testing::Values(
        BadValue{"ClockNotListed", {"--core-clock", "301"},
                 "--core-clock: \"301\" is not a clock the list offers: 85 to 300 in steps of 1, 305 to 400"},
        BadValue{"ClockBelowTheList", {"--mem-clock", "84"}, "--mem-clock: \"84\" is not a clock the list offers"},
        BadValue{"ClockAboveTheList", {"--core-clock", "401"}, "\"401\" is not a clock the list offers"},
        BadValue{"ClockBelowTheStepsOfFive", {"--mem-clock", "304"}, "\"304\" is not a clock the list offers"},
        BadValue{"ClockNotANumber", {"--core-clock", "300MHz"}, "\"300MHz\" is not a clock"},
        BadValue{"NibbleTiming", {"--timing", "tRP=16"},
                 "--timing: \"16\" is not allowed: a whole number from 0 to 15"},
        BadValue{"ByteTiming", {"--timing", "tRAS=65"}, "\"65\" is not allowed: a whole number from 0 to 64"},
        BadValue{"NegativeTiming", {"--timing", "tRC=-1"}, "\"-1\" is not allowed"},
        BadValue{"NegativeNibbleTiming", {"--timing", "tCDLR=-1"}, "\"-1\" is not allowed: a whole number from 0 to 15"},
        BadValue{"UnknownTiming", {"--timing", "tWR=1"}, "\"tWR\" is not a timing: tRP, tRRD, tRCDRD"},
        BadValue{"TimingWithoutValue", {"--timing", "tRP"}, "\"tRP\" is not NAME=VALUE"},
        BadValue{"Voltage", {"--memory-voltage", "Micron"}, "\"Micron\" is not a memory voltage: Hynix or Samsung"},
        BadValue{"OnOff", {"--soft-tv", "yes"}, "--soft-tv: \"yes\" is not allowed: on or off"},
        BadValue{"ColorSixteen", {"--message-color", "16"}, "\"16\" is not a message color: 1 to 15 or a name: Blue,"},
        BadValue{"ColorZero", {"--message-color", "0"}, "\"0\" is not a message color: 1 to 15"},
        BadValue{"ColorName", {"--message-color", "Pink"}, "\"Pink\" is not a message color"},
        BadValue{"DisplayTime", {"--display-time", "61"}, "\"61\" is not allowed: a whole number from 0 to 60"},
        BadValue{"DisplayTimeNegative", {"--display-time", "-1"}, "\"-1\" is not allowed: a whole number from 0 to 60"},
        BadValue{"TvMode", {"--tv-mode", "SECAM"}, "\"SECAM\" is not a TV mode: NTSC, PAL, PAL-M, PAL-N"},
        BadValue{"IdNotHex", {"--sub-vendor-id", "18G"}, "--sub-vendor-id: \"18G\": Error! Not HEX format."},
        BadValue{"IdTooLong", {"--sub-system-id", "12345"}, "Error! A sub ID has at most 4 hex digits."},
        BadValue{"IdEmpty", {"--sub-system-id", ""}, "an ID has one to four hex digits"},
        BadValue{"SignOnTooLong", {"--signon", std::string(58, 'x') + "\\n"},
                 "--signon: the text takes 60 bytes (a line break two); the field holds 59"},
        BadValue{"SignOnZeroByte", {"--signon", "a\\x00b"}, "cannot hold a zero byte"},
        BadValue{"SignOnNoByte", {"--signon", "5 \u20AC"}, "\"\u20AC\" has no one-byte code"},
        BadValue{"SignOnEscape", {"--signon", "a\\tb"}, "a backslash starts \\n, \\\\ or \\xNN"},
        BadValue{"NoSetting", {}, "set: no setting given"},
        BadValue{"SettingTwice", {"--tv-mode", "PAL", "--tv-mode", "NTSC"}, "--tv-mode"},
        BadValue{"OutputTwice", {"--in-place", "--tv-mode", "PAL"}, "--in-place"}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(CliSet, SignOnEscapesStandForTheirBytes)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    const std::string out = (dir / "out.rom").string();
    // The C++ literal hands the program a\\b\x1B\x0Dc, a real line feed, d, CR LF and e. The
    // escapes become one backslash, byte 1B and byte 0D; the bare line feed becomes CR LF, and the
    // existing CR LF stays as it is.
    ASSERT_EQ(cli(dir, {"set", file, "-o", out, "--signon", "a\\\\b\\x1B\\x0Dc\nd\r\ne"}).code, 0);
    const Bytes saved = slurp(out);
    // Thirteen bytes from 512: a, backslash, b, 1B, 0D, c, 0D 0A, d, 0D 0A, e, then a zero byte
    // after the text.
    EXPECT_EQ(std::string(saved.begin() + 512, saved.begin() + 525), std::string("a\\b\x1B\rc\r\nd\r\ne\0\0", 13));
}

// An image paired with a valid setting that this image cannot take; exit 1 marks a refusal that
// comes from the file, not from the arguments.
struct Refusal {
    const char* name;
    Bytes image;
    std::vector<std::string> options;
    const char* message;
};

class CliImageRefuses : public ::testing::TestWithParam<Refusal> {};
// --in-place is given, so a refusal that still wrote anything would show as a changed file.
TEST_P(CliImageRefuses, ExitsWithOneAndWritesNothing)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", GetParam().image);
    const CliRun r = cli(dir, joined({"set", file, "--in-place"}, GetParam().options));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr(GetParam().message));
    EXPECT_EQ(slurp(file), GetParam().image);
}

// Images of 150 and 571 bytes are too short for the clock and sign-on fields, and an empty image
// holds no field at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliImageRefuses,
    ::testing::Values(
        // The Voltages tab switches only between the two patterns it knows.
        Refusal{"NoVoltagePattern", BiosBuilder().at(memVoltPos, {0x02, 0x82, 0x03, 0x83}).bytes(),
                {"--memory-voltage", "Samsung"}, "--memory-voltage: the image holds neither memory voltage pattern"},
        Refusal{"FieldBeyondTheImage", BiosBuilder(150).bytes(), {"--core-clock", "300"}, "lies outside the image"},
        Refusal{"SignOnBeyondTheImage", BiosBuilder(571).bytes(), {"--signon", "x"}, "lies outside the image"},
        Refusal{"EmptyImage", Bytes{}, {"--tv-mode", "PAL"}, "outside the image"}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- profiles -----------------------------------------------------------------------

TEST(CliApply, InfoOfAnEditedImageAppliedToACleanOneGivesTheSameBytes)
{
    // Sets every setting at once on a clean image, turns info --json of the result into a profile
    // and applies that profile to the clean image. The bytes must match, so info has to print
    // every value that apply reads.
    TempDir dir;
    const std::string clean = write(dir, "clean.rom", BiosBuilder().bytes());
    const std::string edited = (dir / "edited.rom").string();
    // The sign-on holds \\n, which the program turns into a line break, and ©, which has a
    // one-byte code.
    ASSERT_EQ(cli(dir, {"set", clean, "-o", edited, "--force", "--sub-vendor-id", "1af4", "--sub-system-id", "2",
                        "--core-clock", "192", "--mem-clock", "400", "--timing", "tRP=3", "--timing", "tRRD=12",
                        "--timing", "tRCDRD=1", "--timing", "tRCDWR=2", "--timing", "tRAS=64", "--timing", "tDPL=15",
                        "--timing", "tCDLR=4", "--timing", "tRC=9", "--timing", "tFRC=33", "--timing", "tMRD=5",
                        "--memory-voltage", "Samsung", "--display-messages", "on", "--soft-tv", "on",
                        "--message-color", "Cyan intensified", "--display-time", "37", "--tv-mode", "PAL-M",
                        "--signon", "Sorvane\\n\u00A9 2006"})
                  .code,
              0);
    const CliRun info = cli(dir, {"info", "--json", edited});
    ASSERT_EQ(info.code, 0) << info.err;
    const std::string profile = writeText(dir, "profile.json", info.out);
    const std::string applied = (dir / "applied.rom").string();
    const CliRun apply = cli(dir, {"apply", profile, clean, "-o", applied, "--force"});
    ASSERT_EQ(apply.code, 0) << apply.err;
    EXPECT_EQ(slurp(applied), slurp(edited));
}

TEST(CliApply, AnImagesOwnInfoChangesNoByteAndNullsArePassedOver)
{
    TempDir dir;
    // tRC 65 has no list item and would be refused; its null is passed over.
    const Bytes bytes = BiosBuilder().at(572, {1}).at(400, {65}).fixChecksum().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    // The image's own info, with memory_voltage and the tRC timing set to null, is applied in
    // place and must change nothing.
    Json profile = Json::parse(cli(dir, {"info", "--json", file}).out);
    profile["memory_voltage"] = nullptr;
    profile["timings"]["tRC"] = nullptr;
    const std::string name = writeText(dir, "own.json", profile.dump());
    const CliRun r = cli(dir, {"apply", name, file, "--in-place"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("No byte changes.\n"));
    // The file is the same byte for byte, checksum included.
    EXPECT_EQ(slurp(file), bytes);
}

// A profile text, the exit code expected for it, and the part of standard error that must appear.
struct BadProfile {
    const char* name;
    std::string json;
    int code;
    const char* message;
};

class CliBadProfile : public ::testing::TestWithParam<BadProfile> {};
// Whatever the fault, the image stays as it was, even with --in-place.
TEST_P(CliBadProfile, IsRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    const std::string profile = writeText(dir, "p.json", GetParam().json);
    const CliRun r = cli(dir, {"apply", profile, file, "--in-place"});
    EXPECT_EQ(r.code, GetParam().code);
    EXPECT_THAT(r.err, HasSubstr(GetParam().message));
    EXPECT_EQ(slurp(file), bytes);
}

// Errors name the path of keys, such as boot.soft_tv or timings.tRAS, and the kind of value
// expected. Values are checked by the same rules as set's options, so 1e999 is refused as a clock
// rather than as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadProfile,
    ::testing::Values(
        BadProfile{"NotJson", "{core_clock_mhz: 300", 2, "not JSON"},
        BadProfile{"Empty", "", 2, "p.json: not JSON"},
        BadProfile{"NotAnObject", "[300]", 2, "a profile is one JSON object"},
        BadProfile{"UnknownKey", R"({"core_clock": 300})", 2, "core_clock: not a key of info --json"},
        BadProfile{"TimingsNotAnObject", R"({"timings": 5})", 2, "timings: an object is expected"},
        BadProfile{"UnknownBootKey", R"({"boot": {"colour": 3}})", 2, "boot.colour: not a key of info --json"},
        BadProfile{"WrongType", R"({"core_clock_mhz": "300"})", 2, "core_clock_mhz: a whole number is expected"},
        BadProfile{"BooleanExpected", R"({"boot": {"soft_tv": "on"}})", 2, "boot.soft_tv: true or false is expected"},
        BadProfile{"BooleanForAText", R"({"signon": true})", 2, "signon: a text is expected"},
        BadProfile{"NumberPastADouble", R"({"core_clock_mhz": 1e999})", 2,
                   "core_clock_mhz: \"1e999\" is not a clock the list offers"},
        BadProfile{"OutOfRange", R"({"boot": {"message_color": 0}})", 2,
                   "boot.message_color: \"0\" is not a message color"},
        BadProfile{"TimingOutOfRange", R"({"timings": {"tRAS": 100}})", 2, "timings.tRAS: \"100\" is not allowed"},
        BadProfile{"UnknownTiming", R"({"timings": {"tXX": 1}})", 2, "\"tXX\" is not a timing"},
        // Every value is checked before any is written: the good first one is not written either.
        BadProfile{"OneBadValueStopsAll", R"({"core_clock_mhz": 300, "mem_clock_mhz": 301})", 2, "mem_clock_mhz"},
        BadProfile{"BootKeyAtTheTop", R"({"tv_mode": "PAL"})", 2, "tv_mode: not a key of info --json"},
        // Every value of a wrong type is refused, an empty object or list too.
        BadProfile{"ObjectForANumber", R"({"core_clock_mhz": {}})", 2, "core_clock_mhz: a whole number is expected"},
        BadProfile{"ObjectWithKeysForANumber", R"({"mem_clock_mhz": {"a": 1}})", 2,
                   "mem_clock_mhz: a whole number is expected"},
        BadProfile{"ListForAText", R"({"signon": []})", 2, "signon: a text is expected"},
        BadProfile{"ObjectForABoolean", R"({"boot": {"soft_tv": {}}})", 2, "boot.soft_tv: true or false is expected"},
        BadProfile{"ObjectForATiming", R"({"timings": {"tRP": {}}})", 2, "timings.tRP: a whole number is expected"},
        BadProfile{"ListForAnObject", R"({"boot": []})", 2, "boot: an object is expected"},
        BadProfile{"ObjectForAKeyPassedOver", R"({"size": {"x": 1}})", 2,
                   "size: a number, a text, true or false is expected"},
        BadProfile{"ListAtTheTop", "[[[[1]]]]", 2, "a profile is one JSON object"},
        // The first unknown key ends the reading: what follows is not even read.
        BadProfile{"FirstUnknownKeyEndsTheReading", R"({"bogus": 1, "worse": [)", 2, "p.json: bogus: not a key"}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(CliApply, AProfileThatCannotBeReadExitsWithOneAtOnce)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    const CliRun r = cli(dir, {"apply", (dir / "missing.json").string(), file});
    // A missing profile is a file fault, so it exits with 1, not with the usage code.
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("missing.json: cannot read the profile"));
    // A pipe that nobody writes to is refused, not waited on (the timeout would end it with 124).
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    const CliRun pipe = cliIn(dir, {"apply", (dir / "pipe.json").string(), file}, "timeout 20 ");
    EXPECT_EQ(pipe.code, 1);
    EXPECT_THAT(pipe.err, HasSubstr("pipe.json: cannot read the profile"));
}

TEST(CliApply, DashReadsTheProfileFromStandardInput)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    const std::string profile = writeText(dir, "p.json", R"({"core_clock_mhz": 300})");
    // cliIn's input argument feeds the profile file to standard input, under a timeout.
    const CliRun r = cliIn(dir, {"apply", "-", file, "-o", (dir / "new.rom").string()}, "timeout 20 ", profile);
    ASSERT_EQ(r.code, 0) << r.err;
    // The same bytes as set writes for the same pick.
    ASSERT_EQ(cli(dir, {"set", file, "--core-clock", "300", "-o", (dir / "set.rom").string()}).code, 0);
    EXPECT_EQ(slurp(dir / "new.rom"), slurp(dir / "set.rom"));
    // The result must differ from the input, so matching set's output cannot just mean two
    // unchanged copies.
    EXPECT_NE(slurp(dir / "new.rom"), bytes);
    // Nothing on standard input is an empty profile: not JSON.
    const CliRun empty = cliIn(dir, {"apply", "-", file, "--in-place"}, "timeout 20 ");
    EXPECT_EQ(empty.code, 2);
    EXPECT_THAT(empty.err, HasSubstr("-: not JSON"));
    EXPECT_EQ(slurp(file), bytes);
}

// Standard input is read as it comes in: what no JSON starts with, or a key info
// --json does not print, ends the command at once however much more would come
// (the timeout would end it with 124).
TEST(CliApply, StandardInputThatNeverEndsIsAnsweredAtItsFirstFault)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", bytes);
    const CliRun zeros = cliIn(dir, {"apply", "-", file, "--in-place"}, "timeout 20 ", "/dev/zero");
    EXPECT_EQ(zeros.code, 2);
    // A zero byte can start no JSON value, so reading stops at the first byte.
    EXPECT_EQ(zeros.err, "-: not JSON: a syntax error at byte 1\n");
    // /dev/stdin: the pipe from yes.
    const CliRun keys = cliIn(dir, {"apply", "-", file, "--in-place"}, "yes '{\"k\": 1},' | timeout 20 ", "/dev/stdin");
    EXPECT_EQ(keys.code, 2);
    // The first key of the first object is refused. yes would write for ever, so only an early
    // stop ends the run before the timeout does.
    EXPECT_EQ(keys.err, "-: k: not a key of info --json\n");
    EXPECT_EQ(slurp(file), bytes);
}

// Out of memory, the command says what it could not do and how much memory it
// needed: opening an image of 1 GiB with 256 MiB of address space.
TEST(CliMemory, TooLittleToOpenAnImageIsSaidInWords)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    TempDir dir;
    const std::filesystem::path big = dir / "big.rom";
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, std::uintmax_t{1} << 30);  // sparse: no disk space taken
    // ulimit -v counts in KiB, so 262144 allows 256 MiB of address space, a quarter of the file's
    // size.
    const CliRun r = cliIn(dir, {"info", big.string()}, "ulimit -v 262144; ");
    EXPECT_EQ(r.code, 1);
    // The message names the file and the memory reading it needs, in GiB.
    EXPECT_THAT(r.err, HasSubstr("Not enough memory to open " + big.string() + ": reading it needs 1 GiB."));
}

TEST(CliApply, MessagesQuoteOnlyTheBeginningOfALongKeyOrValue)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    // 100000 key characters and 50000 two-byte characters are far longer than any message should
    // quote.
    const std::string longKey(100000, 'k');
    const std::string longValue = repeated("\u00E9", 50000);  // two bytes each in UTF-8
    struct Case {
        std::string json;
        std::string message;
    };
    // A top-level key is cut to 40 characters plus .... A value is cut to 20 characters, counted
    // as characters and not bytes, so no é is split. Inside timings, the key in the path is cut to
    // 32 characters while the quoted name keeps 40.
    for (const Case& c : {Case{R"({")" + longKey + R"(": 1})", std::string(40, 'k') + "...: not a key of info --json"},
                          Case{R"({"boot": {"tv_mode": ")" + longValue + R"("}})",
                               "boot.tv_mode: \"" + repeated("\u00E9", 20) + "...\" is not a TV mode"},
                          Case{R"({"timings": {")" + longKey + R"(": 1}})",
                               "timings." + std::string(32, 'k') + "...: \"" + std::string(40, 'k') +
                                   "...\" is not a timing"},
                          // Far past what a number can hold.
                          Case{R"({"core_clock_mhz": )" + std::string(20'000'000, '7') + "}",
                               "core_clock_mhz: \"" + std::string(40, '7') + "...\" is not a clock"}}) {
        const std::string profile = writeText(dir, "p.json", c.json);
        const CliRun r = cli(dir, {"apply", profile, file});
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // However long the input, the whole message stays under 400 bytes.
        EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 400);
    }
}

// ---- fix-checksum -------------------------------------------------------------------

TEST(CliFixChecksum, StoresTheChecksumAndNothingElse)
{
    // Flipping every bit of the last byte breaks only the checksum; fix-checksum must restore
    // exactly the builder's consistent image.
    TempDir dir;
    const Bytes good = BiosBuilder().bytes();
    Bytes bad = good;
    bad.back() ^= 0xFF;
    const std::string file = write(dir, "card.rom", bad);
    const std::string out = (dir / "fixed.rom").string();
    const CliRun r = cli(dir, {"fix-checksum", file, "-o", out});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(out), good);
    EXPECT_THAT(r.out, HasSubstr("checksum 65535: 0x" + hexByte(bad.back()) + " -> 0x" + hexByte(good.back())));
    // With -o, the input itself keeps its wrong checksum.
    EXPECT_EQ(slurp(file), bad);

    ASSERT_EQ(cli(dir, {"fix-checksum", file, "--in-place"}).code, 0);
    EXPECT_EQ(slurp(file), good);
    // A second in-place run finds the checksum right and reports no byte changes.
    const CliRun again = cli(dir, {"fix-checksum", file, "--in-place"});
    EXPECT_THAT(again.out, HasSubstr("No byte changes.\n"));
}

TEST(CliFixChecksum, AnEmptyImageHasNoChecksumByte)
{
    TempDir dir;
    const std::string file = write(dir, "empty.rom", {});
    const CliRun r = cli(dir, {"fix-checksum", file, "--in-place"});
    // With no last byte there is no checksum to store, so the run exits with 1 and the empty file
    // stays empty.
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("Nothing to save: the image is empty."));
    EXPECT_EQ(slurp(file), Bytes{});
}

// ---- chains of images and padded dumps ------------------------------------------------

namespace {

// A named file layout, a maker of its bytes, and the byte ranges of its x86 images; the last byte
// of each range is where that image's checksum goes.
struct RomShape {
    const char* name;
    std::function<Bytes()> file;
    std::vector<std::pair<std::size_t, std::size_t>> x86Images;  // [from, to): must sum to 0 after every save
};

std::vector<RomShape> romShapes()
{
    // In X86AndEfi only the first image has an x86 range; X86AndX86 has two, the second 512 bytes
    // long from 65536.
    return {
        {"X86AndEfi", [] { return sorvane::test::joined({x86Image(65536, moreImages), efiImage(1024, lastImage)}); }, {{0, 65536}}},
        {"X86AndX86", [] { return sorvane::test::joined({x86Image(65536, moreImages), x86Image(512, lastImage)}); },
         {{0, 65536}, {65536, 66048}}},
        {"PaddedWithFF",
         [] {
             Bytes b = x86Image(49152, lastImage);
             b.resize(65536, 0xFF);
             return b;
         },
         {{0, 49152}}},
    };
}

// Adds the bytes in [from, to) and reduces the sum mod 256; 0 means the image's checksum holds.
// Example: bytes 0x80 and 0x80 sum to 256, giving 0.
int sumOf(const Bytes& b, std::size_t from, std::size_t to)
{
    int sum = 0;
    for (std::size_t p = from; p < to; ++p)
        sum += b[p];
    return sum % 256;
}

}  // namespace

// set, apply and fix-checksum store each x86 image's own checksum in its own
// last byte, leave every other byte but the edited field alone, and the result
// passes every check the file passed.
TEST(CliChain, EverySaveKeepsEachImagesChecksum)
{
    // Each shape gets its own folder, and every command starts from the same broken file.
    for (const RomShape& shape : romShapes()) {
        SCOPED_TRACE(shape.name);
        TempDir dir;
        Bytes original = shape.file();
        original[1000] ^= 0x5A;  // a byte nobody knows: the first image's checksum no longer holds
        const std::string file = write(dir, "card.rom", original);
        // The profile makes the same pick as set's --core-clock 300.
        const std::string profile = writeText(dir, "p.json", R"({"core_clock_mhz": 300})");
        const std::vector<std::vector<std::string>> commands{
            {"set", file, "--core-clock", "300", "-o", (dir / "set.rom").string()},
            {"apply", profile, file, "-o", (dir / "apply.rom").string()},
            {"fix-checksum", file, "-o", (dir / "fix.rom").string()}};
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command.front());
            const CliRun r = cli(dir, command);
            ASSERT_EQ(r.code, 0) << r.err;
            // Each command's last word is its output path.
            const Bytes saved = slurp(command.back());
            ASSERT_EQ(saved.size(), original.size());
            // The checksum line must name the first x86 image's last byte: 65535 for both 64 KiB
            // first images, and 49151 in the padded file rather than the file's last byte, 65535.
            EXPECT_THAT(r.out, HasSubstr("checksum " + std::to_string(shape.x86Images.front().second - 1) + ": 0x"));
            // Bytes allowed to change: the two-byte core clock field, the two-byte PLL field
            // pllOffset bytes before it, and below, each x86 image's last byte.
            std::set<std::size_t> mayChange{std::size_t(coreClockPos - pllOffset), std::size_t(coreClockPos - pllOffset + 1),
                                            std::size_t(coreClockPos), std::size_t(coreClockPos + 1)};
            for (const auto& [from, to] : shape.x86Images) {
                EXPECT_EQ(sumOf(saved, from, to), 0) << "image at " << from;
                mayChange.insert(to - 1);
            }
            // Every other byte, the padding and the EFI image included, must be as it was.
            for (std::size_t p = 0; p < saved.size(); ++p)
                if (!mayChange.count(p)) {
                    ASSERT_EQ(saved[p], original[p]) << "byte " << p;
                }
            // validate must accept the saved file.
            EXPECT_EQ(cli(dir, {"validate", command.back()}).code, 0);
        }
    }
}
