// sorvane-cli search, diff and validate: looking at images without changing them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/clirun.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;

// ---- search -------------------------------------------------------------------------

struct SearchCase {
    // name becomes the test's name through caseName; pattern is appended after the file path, so
    // it carries the flags and their values; out is the whole expected stdout, one line per hit:
    // the offset as eight hex digits, then the names of the fields the hit touches.
    const char* name;
    Bytes image;
    std::vector<std::string> pattern;
    const char* out;
};

class CliSearch : public ::testing::TestWithParam<SearchCase> {};
TEST_P(CliSearch, ListsEachHitWithItsEntryTextAndField)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", GetParam().image);
    std::vector<std::string> args{"search", file};
    // Flags follow the file path here, so the command line must accept options after the
    // positional argument.
    args.insert(args.end(), GetParam().pattern.begin(), GetParam().pattern.end());
    const CliRun r = cli(dir, args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
    // Searching must leave the file byte for byte as it was written.
    EXPECT_EQ(slurp(file), GetParam().image);
}

// Traced on the default image: the core clock field holds 200 as C8 00, low byte first, at 0xBB
// (187), just after the PLL bytes 7C 08 at 0xB8, so "c800" hits 0xBB and "7c 08 00 c8" spans both
// fields. With --int, 305 is 0x0131 and is searched as 31 01. In the NonOverlapping case, four
// zero bytes and "0000" give hits at 0 and 2 but not at 1, and a hit on no field prints its offset
// alone. In the last case "A{" with -i matches only at 2: "a[" is not a match, because case
// folding applies to letters only, even though '[' and '{' differ by the same bit 0x20.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSearch,
    ::testing::Values(
        SearchCase{"HexInEitherCase", BiosBuilder().bytes(), {"--hex", "c800"}, "000000BB  core clock\n"},
        SearchCase{"HexWithSpaces", BiosBuilder().bytes(), {"--hex", "7c 08 00 c8"}, "000000B8  core clock PLL, core clock\n"},
        SearchCase{"IntegerLowByteFirst", BiosBuilder().bytes(), {"--int", "305"}, "00000093  memory clock\n"},
        SearchCase{"Text", BiosBuilder().bytes(), {"--text", "XGI"}, "000002DC  product\n"},
        SearchCase{"HitOverSeveralFields", BiosBuilder().bytes(), {"--hex", "7C0800C8"},
                   "000000B8  core clock PLL, core clock\n"},
        // Hits never overlap; the last byte is the checksum.
        SearchCase{"NonOverlapping", Bytes(4, 0), {"--hex", "0000"}, "00000000\n00000002  size byte, checksum\n"},
        SearchCase{"TextCaseMatters", BiosBuilder().bytes(), {"--text", "xgi"}, ""},
        SearchCase{"TextIgnoringCase", BiosBuilder().bytes(), {"--text", "xGi", "--ignore-case"}, "000002DC  product\n"},
        SearchCase{"IgnoringCaseLeavesOtherBytesAlone", Bytes{'a', '[', 'A', '{'}, {"-i", "--text", "A{"}, "00000002  size byte, checksum\n"}),
    [](const auto& info) { return caseName(info.param.name); });

// message is matched as a substring of stderr, so it may be only part of the text.
struct SearchError {
    const char* name;
    std::vector<std::string> pattern;
    const char* message;
};

class CliSearchError : public ::testing::TestWithParam<SearchError> {};
// Each of these failures must exit with code 2 and print nothing on stdout.
TEST_P(CliSearchError, GivesTheSearchWindowsMessageAndExitsWithTwo)
{
    TempDir dir;
    std::vector<std::string> args{"search", write(dir, "card.rom", BiosBuilder().bytes())};
    args.insert(args.end(), GetParam().pattern.begin(), GetParam().pattern.end());
    const CliRun r = cli(dir, args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr(GetParam().message));
}

// 2147483648 is one past the largest signed 32-bit value, so it parses as digits but is refused as
// an integer. A missing pattern, two patterns, or --ignore-case without --text each fall back to
// the usage text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSearchError,
    ::testing::Values(SearchError{"Hex", {"--hex", "12G4"}, "Error: Not valid HEX String for searching.\n"},
                      SearchError{"HexOnlySpaces", {"--hex", "  "}, "Error: Not valid HEX String for searching.\n"},
                      SearchError{"Integer", {"--int", "12a"}, "Error: Not valid INTEGER String for searching.\n"},
                      SearchError{"IntegerTooLarge", {"--int", "2147483648"}, "Error: Not an Integer value!\n"},
                      SearchError{"EmptyText", {"--text", ""}, "Nothing to search for: the text is empty.\n"},
                      SearchError{"NoOneByteCode", {"--text", "\u20AC"}, "has no one-byte code"},
                      SearchError{"NoPattern", {}, "Usage:"},
                      SearchError{"TwoPatterns", {"--hex", "00", "--int", "0"}, "Usage:"},
                      SearchError{"IgnoreCaseWithoutText", {"--hex", "41", "--ignore-case"}, "Usage:"}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- diff ---------------------------------------------------------------------------

TEST(CliDiff, NamesTheFieldAndBothValuesOfEachRange)
{
    TempDir dir;
    // Five bytes go in at 184: PLL 22 01, an unchanged 00 at 186, and the clock at 187-188 as FA
    // 00 (250) or 2C 01 (300), low byte first. fixChecksum rewrites the last byte, 65535, so it
    // differs too.
    const Bytes a = BiosBuilder().at(184, {0x22, 0x01, 0x00, 0xFA, 0x00}).fixChecksum().bytes();
    const Bytes b = BiosBuilder().at(184, {0x29, 0x01, 0x00, 0x2C, 0x01}).fixChecksum().bytes();
    const CliRun r = cli(dir, {"diff", write(dir, "a.rom", a), write(dir, "b.rom", b)});
    EXPECT_EQ(r.code, 1) << r.err;
    // Only byte 184 of the PLL differs, so the range reads "184" while the value shows both PLL
    // bytes; byte 186 is equal in both images and splits the output into separate ranges.
    EXPECT_EQ(r.out, "core clock PLL 184: 2201 (250.6 MHz) -> 2901 (300.7 MHz)\n"
                     "core clock 187-188: 250 Mhz -> 300 Mhz\n"
                     "checksum 65535: 0x" + toHex(a.back(), 2) + " -> 0x" + toHex(b.back(), 2) + "\n");
}

TEST(CliDiff, RangesOutsideTheFieldsShowTheirBytes)
{
    TempDir dir;
    const Bytes a = BiosBuilder().bytes();
    // 0x5A at 368 shows up as tRP 5 and tRRD 10, one per nibble. No checksum line appears, because
    // diff compares bytes and the checksum byte is the same in both images.
    const Bytes b = BiosBuilder().text(versionPos, "1.01").at(368, {0x5A}).at(1000, {0x12, 0x34}).bytes();
    const CliRun r = cli(dir, {"diff", write(dir, "a.rom", a), write(dir, "b.rom", b)});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "BIOS version 9: \"1.00\" -> \"1.01\"\n"
                     "timings tRP/tRRD 368: tRP 0, tRRD 0 -> tRP 5, tRRD 10\n"
                     "1000-1001: 00 00 -> 12 34\n");
}

TEST(CliDiff, EqualImagesSayNothingAndExitWithZero)
{
    TempDir dir;
    const std::string a = write(dir, "a.rom", BiosBuilder().bytes());
    const CliRun r = cli(dir, {"diff", a, write(dir, "b.rom", BiosBuilder().bytes())});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// Extra bytes past the shorter image are listed as belonging to one side, and swapping the
// arguments swaps A and B in the output.
TEST(CliDiff, ALengthDifferenceIsReported)
{
    TempDir dir;
    const Bytes a = BiosBuilder().bytes();
    Bytes b = a;
    b.push_back(0x00);
    b.push_back(0x11);
    const CliRun r = cli(dir, {"diff", write(dir, "a.rom", a), write(dir, "b.rom", b)});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "length: 65536 -> 65538 bytes\n65536-65537: only in B: 00 11\n");
    const CliRun back = cli(dir, {"diff", (dir / "b.rom").string(), (dir / "a.rom").string()});
    EXPECT_EQ(back.out, "length: 65538 -> 65536 bytes\n65536-65537: only in A: 00 11\n");
}

TEST(CliDiff, JsonGivesTheRowsOfTheCompareWindow)
{
    TempDir dir;
    const Bytes a = BiosBuilder().bytes();
    // msgColorPos set to 2 shows up as the name "Green" on the other side, while the default 0 is
    // printed as plain "0".
    Bytes b = BiosBuilder().at(msgColorPos, {2}).at(1000, {0x12, 0x34}).bytes();
    b.push_back(0x11);
    const CliRun r = cli(dir, {"diff", "--json", write(dir, "a.rom", a), write(dir, "b.rom", b)});
    EXPECT_EQ(r.code, 1) << r.err;
    // In JSON, unnamed ranges get a field text with hex positions (0x03E8-0x03E9 is 1000-1001),
    // and a byte present only in the other image has null for "this".
    EXPECT_EQ(nlohmann::ordered_json::parse(r.out), nlohmann::ordered_json::parse(R"([
        {"field": "message color", "position": 572, "length": 1, "this": "0", "other": "Green"},
        {"field": "bytes 0x03E8-0x03E9, 2 bytes", "position": 1000, "length": 2, "this": "00 00", "other": "12 34"},
        {"field": "byte 0x10000, only in the other image", "position": 65536, "length": 1, "this": null,
         "other": "11"}])"));
    const std::string same = write(dir, "c.rom", a);
    // Comparing a file with itself yields an empty JSON array and exit 0.
    const CliRun equal = cli(dir, {"diff", "--json", same, same});
    EXPECT_EQ(equal.code, 0) << equal.err;
    EXPECT_EQ(equal.out, "[]\n");
}

TEST(CliDiff, AFileThatCannotBeReadExitsWithOne)
{
    TempDir dir;
    const std::string missing = (dir / "missing.rom").string();
    const CliRun r = cli(dir, {"diff", write(dir, "a.rom", BiosBuilder().bytes()), missing});
    // An unreadable file also gives exit 1, the same code as a difference, with both error lines
    // on stderr and nothing on stdout.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, missing + ": Cant open File!\n" + missing + ": No such file or directory\n");
}

// ---- validate -----------------------------------------------------------------------

TEST(CliValidate, AWholeImageIsOkInEveryCheck)
{
    TempDir dir;
    // romHeader adds the signature and PCI data that the bare builder image lacks.
    const Bytes bytes = BiosBuilder().romHeader().bytes();
    const CliRun r = cli(dir, {"validate", write(dir, "card.rom", bytes)});
    EXPECT_EQ(r.code, 0) << r.err;
    // Every check prints one line in this fixed order, and all must pass for exit 0. The core
    // clock shows that a PLL result within a small margin of the stored value (198.9 against 200)
    // still counts as ok.
    EXPECT_EQ(r.out,
              "ok       signature: 55 AA at 0-1\n"
              "ok       size byte: the size byte says 65536 bytes, the length of the image\n"
              "ok       checksum: stored 0x" + toHex(bytes.back(), 2) + ": all bytes sum to a multiple of 256\n"
              "ok       PCI data structure: \"PCIR\" at 0x0100, where the pointer at 0x18 points\n"
              "ok       PCI vendor and device: vendor 0x18CA, device 0x0040 (XGI)\n"
              "ok       PCI class code: 03 00 00: a display controller\n"
              "ok       PCI image length: 65536 bytes, the length of the image\n"
              "ok       PCI code type: 00: x86 code for a PC\n"
              "ok       PCI last-image flag: set: no further image follows\n"
              "ok       device identification: bytes 74-77 CA 18 40 00: XG40 (A1 and later)\n"
              "ok       core clock: PLL 7C08 makes 198.9 MHz for the stored 200 MHz\n"
              "ok       memory clock: PLL 3F02 makes 305.5 MHz for the stored 305 MHz\n");
}

TEST(CliValidate, WarningsAloneExitWithZeroAndAnErrorWithOne)
{
    TempDir dir;
    // Byte 0x114 set to 03 changes only the PCI code type, which validate reports as a warning,
    // not an error.
    const Bytes efi = BiosBuilder().romHeader().at(0x114, {0x03}).balanced();
    const CliRun warned = cli(dir, {"validate", write(dir, "efi.rom", efi)});
    EXPECT_EQ(warned.code, 0);
    EXPECT_THAT(warned.out, HasSubstr("warning  PCI code type: 03: not x86 code (00), a PC does not run it\n"));

    // The PLL setting once listed for 192 MHz runs the clock at 255 MHz.
    const Bytes at192 = BiosBuilder().romHeader().at(184, {0x6A, 0x22, 0x00, 0xC0}).balanced();
    const CliRun overclocked = cli(dir, {"validate", write(dir, "192.rom", at192)});
    EXPECT_EQ(overclocked.code, 1);
    EXPECT_THAT(overclocked.out,
                HasSubstr("error    core clock: PLL 6A22 makes 255.3 MHz for the stored 192 MHz, 33.0 % away\n"));

    // Without romHeader the image starts with 00 00, so the signature check fails and the exit
    // code is 1.
    const CliRun bare = cli(dir, {"validate", write(dir, "bare.rom", BiosBuilder().bytes())});
    EXPECT_EQ(bare.code, 1);
    EXPECT_THAT(bare.out, HasSubstr("error    signature: bytes 0-1 are 00 00; a ROM the PC runs begins with 55 AA\n"));
}
