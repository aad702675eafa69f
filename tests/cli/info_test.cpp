// sorvane-cli info: everything the window shows, as text or as one JSON object.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/clirun.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// Builds an image with known boot fields, one timing byte and a two-line sign-on, then checks the
// whole text report line by line; fields the builder leaves alone show what the builder's image
// holds, such as device XG40 and a 65536-byte size.
TEST(CliInfo, PrintsWhatTheWindowShows)
{
    TempDir dir;
    // Boot flags 0x20 turn display messages on and leave soft TV off; the timing byte 0x5A splits
    // into tRP 5 from its high nibble and tRRD 10 from its low nibble; display time 25 is counted
    // in tenths and shown as 2.5 secs.
    const Bytes bytes = BiosBuilder()
                            .at(bootFlagsPos, {0x20})
                            .at(msgColorPos, {4})
                            .at(dispTimePos, {25})
                            .at(tvModePos, {5})
                            .at(timingPos1, {0x5A})
                            .text(signonPos, "Hi\r\nthere")
                            .fixChecksum()
                            .bytes();
    const std::string file = write(dir, "card.rom", bytes);
    const CliRun r = cli(dir, {"info", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The stored checksum is the image's last byte; after fixChecksum it is also the calculated
    // one, so one value fills both lines.
    const std::string checksum = "0x" + toHex(bytes.back(), 2);
    EXPECT_EQ(r.out, "File:                " + file + "\n"
                     "Device:              XG40 (A1 and later)\n"
                     "BIOS Version:        1.00\n"
                     "Date:                2006/05/17\n"
                     "Product:             XGI Volari\n"
                     "Size:                65536\n"
                     "Projected size:      65536\n"
                     "Stored checksum:     " + checksum + "\n"
                     "Calculated checksum: " + checksum + "\n"
                     "Integrity:           green\n"
                     "Sub Vendor ID:       0x18CA\n"
                     "Sub System ID:       0x0040\n"
                     "Core clock:          200 Mhz, PLL 7C08 makes 198.9 MHz\n"
                     "Memory clock:        305 Mhz (610 Mhz DDR), PLL 3F02 makes 305.5 MHz\n"
                     "tRP:                 5\n"
                     "tRRD:                10\n"
                     "tRCDRD:              0\n"
                     "tRCDWR:              0\n"
                     "tRAS:                0\n"
                     "tDPL (tWR):          0\n"
                     "tCDLR (tWTR):        0\n"
                     "tRC:                 0\n"
                     "tFRC:                0\n"
                     "tMRD:                0\n"
                     "Memory voltage:      Hynix\n"
                     "Display messages:    on\n"
                     "Soft TV:             off\n"
                     "Message color:       Red (4)\n"
                     "Display time:        2.5 secs (25)\n"
                     "TV mode:             PAL-M (5)\n"
                     "Sign-on:             Hi\\x0D\\x0Athere\n");
}

// ordered_json keeps the keys in the order the program printed them, so the collected list checks
// their order and not only their set.
TEST(CliInfo, JsonKeysComeInAFixedOrderWithHexAsStringsAndCountsAsNumbers)
{
    TempDir dir;
    // The four bytes at vendorIdPos are read as two little-endian pairs: CA 18 gives sub vendor
    // 18CA and 20 00 gives sub system 0020, which the report names XG20.
    Bytes bytes = BiosBuilder().at(vendorIdPos, {0xCA, 0x18, 0x20, 0x00}).text(512, "A\r\nB").fixChecksum().bytes();
    // Adding one to the balanced last byte keeps the size right but the sum wrong, which the
    // report calls yellow; the calculated checksum is then the stored one minus one.
    bytes.back() = static_cast<std::uint8_t>(bytes.back() + 1);  // wrong checksum
    const std::string file = write(dir, "card.rom", bytes);
    const CliRun r = cli(dir, {"info", "--json", file});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json j = Json::parse(r.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items())
        keys.push_back(key);
    EXPECT_THAT(keys, ::testing::ElementsAre("file", "size", "projected_size", "stored_checksum",
                                             "calculated_checksum", "integrity", "device", "version", "date",
                                             "product", "sub_vendor_id", "sub_system_id", "core_clock_mhz",
                                             "mem_clock_mhz", "core_clock_item", "mem_clock_item", "core_pll",
                                             "mem_pll", "core_pll_mhz", "mem_pll_mhz", "timings", "memory_voltage",
                                             "boot", "signon"));
    EXPECT_EQ(j["file"], file);
    EXPECT_EQ(j["device"], "XG20");
    EXPECT_EQ(j["size"], 65536);
    EXPECT_EQ(j["projected_size"], 65536);
    EXPECT_EQ(j["stored_checksum"], toHex(bytes.back(), 2));
    EXPECT_EQ(j["calculated_checksum"], toHex(static_cast<std::uint8_t>(bytes.back() - 1), 2));
    EXPECT_EQ(j["integrity"], "yellow");
    EXPECT_EQ(j["sub_vendor_id"], "18CA");
    EXPECT_EQ(j["sub_system_id"], "0020");
    EXPECT_EQ(j["core_clock_mhz"], 200);
    EXPECT_EQ(j["core_clock_item"], "200 Mhz");
    EXPECT_EQ(j["core_pll"], "7C08");
    // Clocks and PLL results come out as JSON numbers, the PLL result as a fraction, while the PLL
    // words and the IDs stay hex text.
    EXPECT_EQ(j["core_pll_mhz"], 198.9);
    EXPECT_EQ(j["mem_clock_mhz"], 305);
    EXPECT_EQ(j["mem_pll_mhz"], 305.5);
    EXPECT_EQ(j["timings"].dump(),
              R"({"tRP":0,"tRRD":0,"tRCDRD":0,"tRCDWR":0,"tRAS":0,"tDPL":0,"tCDLR":0,"tRC":0,"tFRC":0,"tMRD":0})");
    EXPECT_EQ(j["memory_voltage"], "Hynix");
    // With every boot field at zero, colour 0 has no name, so message_color_name is null, while TV
    // mode code 0 reads as NTSC.
    EXPECT_EQ(j["boot"].dump(),
              R"({"display_messages":false,"soft_tv":false,"message_color":0,"message_color_name":null,)"
              R"("display_time":0,"tv_mode":"NTSC","tv_mode_code":0})");
    EXPECT_EQ(j["signon"], "A\r\nB");
}

// One core clock case: the two bytes stored little-endian at coreClockPos, the clock they make,
// and the list item JSON names for it, or null when none is selected.
struct ClockKeysCase {
    Bytes stored;  // at 187
    Json mhz;
    Json item;
};
class CliInfoClock : public ::testing::TestWithParam<ClockKeysCase> {};
TEST_P(CliInfoClock, ItemIsWhatTheListSelects)
{
    TempDir dir;
    const ClockKeysCase& c = GetParam();
    const std::string file =
        write(dir, "x.rom", BiosBuilder().at(coreClockPos, {c.stored[0], c.stored[1]}).fixChecksum().bytes());
    const CliRun r = cli(dir, {"info", "--json", file});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["core_clock_mhz"], c.mhz);
    EXPECT_EQ(j["core_clock_item"], c.item);
}
// 0x012C is 300, an item itself; 301 and 307 fall between items and show 300 and 305, the item
// below each; 403 and 84 lie past the list at either end, so the item is null while the number is
// still given.
INSTANTIATE_TEST_SUITE_P(Cases, CliInfoClock,
                         ::testing::Values(ClockKeysCase{{0x2C, 0x01}, 300, "300 Mhz"},
                                           ClockKeysCase{{0x2D, 0x01}, 301, "300 Mhz"},
                                           ClockKeysCase{{0x33, 0x01}, 307, "305 Mhz"},
                                           ClockKeysCase{{0x93, 0x01}, 403, nullptr},
                                           ClockKeysCase{{0x54, 0x00}, 84, nullptr}),
                         [](const auto& info) { return caseName("mhz" + info.param.mhz.dump()); });

// Stored values that no list item stands for keep their number; JSON gives a null name and the
// text report writes no list item beside the number.
TEST(CliInfo, ValuesNoListItemStandsForAreShownWithoutAName)
{
    TempDir dir;
    const std::string file =
        write(dir, "x.rom", BiosBuilder().at(msgColorPos, {16}).at(dispTimePos, {61}).at(tvModePos, {2}).balanced());
    const Json j = Json::parse(cli(dir, {"info", "--json", file}).out);
    EXPECT_EQ(j["boot"]["message_color"], 16);
    EXPECT_EQ(j["boot"]["message_color_name"], nullptr);
    EXPECT_EQ(j["boot"]["display_time"], 61);
    EXPECT_EQ(j["boot"]["tv_mode"], nullptr);
    EXPECT_EQ(j["boot"]["tv_mode_code"], 2);
    // The text report is read from the same file, so the three lines show the same stored values.
    const std::string text = cli(dir, {"info", file}).out;
    EXPECT_THAT(text, HasSubstr("Message color:       16 (no list item)\n"));
    EXPECT_THAT(text, HasSubstr("Display time:        61 (no list item)\n"));
    EXPECT_THAT(text, HasSubstr("TV mode:             2 (no list item)\n"));
}

// Only the builder's own image, whose size and sum agree, is green; a size byte set to 0x7F with a
// rebalanced checksum is red, and so is an image one zero byte longer, whose sum that byte leaves
// unchanged, so a size that disagrees is enough for red.
TEST(CliInfo, IntegrityWordFollowsSizeAndChecksum)
{
    TempDir dir;
    Bytes longer = BiosBuilder().bytes();
    longer.push_back(0);
    struct Case {
        Bytes bytes;
        const char* integrity;
    };
    for (const Case& c : {Case{BiosBuilder().bytes(), "green"},
                          Case{BiosBuilder().sizeByte(0x7F).fixChecksum().bytes(), "red"},
                          Case{longer, "red"}}) {
        const CliRun r = cli(dir, {"info", "--json", write(dir, "x.bin", c.bytes)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Json::parse(r.out)["integrity"], c.integrity);
    }
}

// E9 and FF are read as one character each and written as the UTF-8 é and ÿ in both outputs; the
// trailing NUL does not appear in the product text.
TEST(CliInfo, ImageTextsOfOneBytePerCharacterComeOutAsUtf8)
{
    TempDir dir;
    const Bytes bytes = BiosBuilder().text(productPos, std::string("Caf\xE9 \xFF\0", 7)).fixChecksum().bytes();
    const std::string file = write(dir, "latin.bin", bytes);
    const CliRun json = cli(dir, {"info", "--json", file});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(Json::parse(json.out)["product"], std::string("Caf\u00E9 \u00FF"));
    EXPECT_THAT(cli(dir, {"info", file}).out, HasSubstr("Product:             Caf\u00E9 \u00FF\n"));
}

TEST(CliInfo, ControlCharactersOfAnImageNeverReachTheTerminalRaw)
{
    // A version that would recolour the terminal, a date that would retitle its
    // window, and a product with the one-byte CSI of the C1 controls.
    TempDir dir;
    const Bytes bytes = BiosBuilder()
                            .text(versionPos, "\x1B[31m!")
                            .text(datePos, std::string("\x1B]0;pwned\x07\x7F", 11))
                            .text(productPos, std::string("A\x9B" "2J\0", 5))
                            .fixChecksum()
                            .bytes();
    // The file name carries an escape sequence of its own, so the File line must be escaped as
    // well.
    const std::string file = write(dir, "x\x1B[2J.rom", bytes);
    const CliRun text = cli(dir, {"info", file});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("BIOS Version:        \\x1B[31m!\n"));
    EXPECT_THAT(text.out, HasSubstr("Date:                \\x1B]0;pwned\\x07\\x7F\n"));
    EXPECT_THAT(text.out, HasSubstr("Product:             A\\x9B2J\n"));
    EXPECT_THAT(text.out, HasSubstr("x\\x1B[2J.rom\n"));
    // Every byte of the text report is a newline or at least 0x20, so no control byte passes
    // through.
    for (char c : text.out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
    // The C1 byte 9B is written as the text \x9B, never re-encoded as its two-byte UTF-8 form C2
    // 9B.
    EXPECT_EQ(text.out.find("\xC2\x9B"), std::string::npos);

    // JSON escapes the C0 controls in its own way and keeps every character.
    const CliRun json = cli(dir, {"info", "--json", file});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out.find('\x1B'), std::string::npos);
    const Json j = Json::parse(json.out);
    EXPECT_EQ(j["version"], "\x1B[31m!");
    EXPECT_EQ(j["date"], "\x1B]0;pwned\x07\x7F");
    EXPECT_EQ(j["product"], "A\u009B2J");

    // A file name in an error message is made safe as well.
    const CliRun missing = cli(dir, {"info", (dir / "gone\x07.rom").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("gone\\x07.rom: Cant open File!"));
}

TEST(CliInfo, FileNameThatIsNotUtf8IsWrittenInJsonAsTheTextOutputShowsIt)
{
    // The byte E4 (a Latin-1 ä) alone is not UTF-8; JSON needs valid UTF-8 and
    // must not end the program. A name that is UTF-8 comes out as it is.
    TempDir dir;
    const Bytes bytes = BiosBuilder().bytes();
    for (const auto& [name, shown] : {std::pair<std::string, std::string>{"bios_\xE4.bin", "bios_\\xE4.bin"},
                                      {"bios_\xC3\xA4.bin", "bios_\u00E4.bin"}}) {
        const std::string file = write(dir, name, bytes);
        const CliRun json = cli(dir, {"info", "--json", file});
        ASSERT_EQ(json.code, 0) << json.err;
        EXPECT_EQ(json.err, "");
        // The lone byte is written as the text \xE4, the same escape the text report uses, so both
        // outputs agree; the valid UTF-8 name keeps its ä.
        EXPECT_EQ(Json::parse(json.out)["file"], (dir / shown).string());
        EXPECT_THAT(cli(dir, {"info", file}).out, HasSubstr("File:                " + (dir / shown).string() + "\n"));
    }
}

// An empty file gives null for every key except file, size and integrity, and for object keys such
// as timings and boot, null for every inner value.
TEST(CliInfo, KeysOfFieldsBeyondTheImageAreNull)
{
    TempDir dir;
    const CliRun empty = cli(dir, {"info", "--json", write(dir, "empty.bin", {})});
    ASSERT_EQ(empty.code, 0) << empty.err;
    const Json j = Json::parse(empty.out);
    for (const auto& [key, value] : j.items()) {
        if (key == "file" || key == "size" || key == "integrity")
            continue;
        if (value.is_object()) {
            for (const auto& [inner, innerValue] : value.items())
                EXPECT_TRUE(innerValue.is_null()) << key << "." << inner;
        } else {
            EXPECT_TRUE(value.is_null()) << key;
        }
    }
    EXPECT_EQ(j["size"], 0);
    EXPECT_EQ(j["integrity"], "red");

    // 190 bytes hold both clocks (and a checksum byte after them) but no timing,
    // no sign-on text, no voltage.
    const CliRun cut = cli(dir, {"info", "--json", write(dir, "short.bin", BiosBuilder(190).bytes())});
    ASSERT_EQ(cut.code, 0) << cut.err;
    const Json s = Json::parse(cut.out);
    EXPECT_EQ(s["core_clock_mhz"], 200);
    EXPECT_EQ(s["boot"]["tv_mode"], "NTSC");
    EXPECT_TRUE(s["timings"]["tRP"].is_null());
    EXPECT_TRUE(s["signon"].is_null());
    EXPECT_TRUE(s["memory_voltage"].is_null());
    EXPECT_TRUE(s["product"].is_null());
    const CliRun shortText = cli(dir, {"info", (dir / "short.bin").string()});
    EXPECT_THAT(shortText.out, HasSubstr("Product:             --\n"));
    EXPECT_THAT(shortText.out, HasSubstr("tMRD:                --\n"));
}

// Flipping bits of the last byte breaks the checksum, yet info neither fixes nor writes anything:
// the bytes, the modification time and the folder's single entry stay as they were, so no backup
// or temporary file appears.
TEST(CliInfo, LeavesTheFileUntouched)
{
    TempDir dir;
    Bytes bytes = BiosBuilder().bytes();
    bytes.back() ^= 0x55;
    const std::string file = write(dir, "card.rom", bytes);
    const auto before = std::filesystem::last_write_time(file);
    ASSERT_EQ(cli(dir, {"info", file}).code, 0);
    EXPECT_EQ(slurp(file), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    EXPECT_THAT(dir.entries(), ::testing::ElementsAre("card.rom"));
}

// A path that does not exist and a path that is a folder both exit with 1 and print nothing on
// stdout.
TEST(CliInfo, FileThatCannotBeReadExitsWithOne)
{
    TempDir dir;
    for (const std::string& file : {(dir / "missing.rom").string(), dir.path().string()}) {
        const CliRun r = cli(dir, {"info", file});
        EXPECT_EQ(r.code, 1) << file;
        EXPECT_EQ(r.out, "") << file;
        // The first line as ever, then the name and the system's reason.
        const std::string reason = file == dir.path().string() ? "Is a directory" : "No such file or directory";
        EXPECT_EQ(r.err, file + ": Cant open File!\n" + file + ": " + reason + "\n");
    }
}
