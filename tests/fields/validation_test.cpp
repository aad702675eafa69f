/*
 * Tests validateImage, which turns a ROM image into a list of named checks, each with a severity,
 * an explanation and the byte range it looked at. The first part uses one 64 KiB BiosBuilder image
 * with a ROM header: a healthy one passes every check in a fixed order, and each fault case edits
 * one structure and finds its check by name. The second part builds ROMs of several x86 and EFI
 * images with joined, x86Image and efiImage and compares whole rows. Each image's PCI length and
 * last-image flag lead to the next image, whose rows carry "image N:". The file-length row and the
 * device and clock rows come last.
 */
#include "fields/validation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/biosbuilder.h"
#include "support/optionrom.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Returns the first check of that name; throwing makes a missing check fail the test instead of
// leaving a dangling reference.
const Check& checkNamed(const std::vector<Check>& checks, const std::string& name)
{
    for (const Check& c : checks)
        if (c.name == name)
            return c;
    throw std::runtime_error("no check " + name);
}

}  // namespace

TEST(Validation, AWholeImageOfAKnownDevicePassesEveryCheck)
{
    // The order is fixed: the header checks first, then device identification, then the two clock
    // checks.
    const std::vector<Check> checks = validateImage(BiosBuilder().romHeader().store());
    std::vector<std::string> names;
    for (const Check& c : checks) {
        names.push_back(c.name);
        EXPECT_EQ(c.severity, Severity::Ok) << c.name << ": " << c.explanation;
    }
    EXPECT_THAT(names, ::testing::ElementsAre("signature", "size byte", "checksum", "PCI data structure",
                                              "PCI vendor and device", "PCI class code", "PCI image length",
                                              "PCI code type", "PCI last-image flag", "device identification",
                                              "core clock", "memory clock"));
}

// fault edits a whole image with a ROM header; check names the row to look at, and explanation
// only has to appear inside its text.
struct FaultCase {
    const char* name;
    std::function<void(BiosBuilder&)> fault;  // on a whole image with a ROM header
    const char* check;
    Severity severity;
    const char* explanation;  // a part of it
};

class ValidationFault : public ::testing::TestWithParam<FaultCase> {};
TEST_P(ValidationFault, IsFoundAndExplained)
{
    const FaultCase& c = GetParam();
    BiosBuilder builder;
    builder.romHeader();
    c.fault(builder);
    // Every fault but the checksum one is followed by fixChecksum, so the edit breaks only the
    // check under test; the checksum case needs the stale byte.
    const Bytes bytes = c.check == std::string("checksum") ? builder.bytes() : builder.fixChecksum().bytes();
    ByteStore image;
    image.assign(bytes);
    const std::vector<Check> checks = validateImage(image);
    const Check& check = checkNamed(checks, c.check);
    EXPECT_EQ(check.severity, c.severity) << check.explanation;
    EXPECT_THAT(check.explanation, ::testing::HasSubstr(c.explanation));
}

// Worked numbers: size byte 0x7F is 127 × 512 = 65024; pointer F0 FF is 0xFFF0, and a 24-byte
// structure from there ends past 65535; image length 81 00 is 129 × 512 = 66048 and 40 00 is 64 ×
// 512 = 32768; clocks are stored low byte first, so C0 00 is 192; 198.9 / 194 is 2.5 % over. Code
// type 03, another vendor, a clear last-image flag, a short length and an unknown device are
// warnings, PllJustInside is Ok, and the rest are errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidationFault,
    ::testing::Values(
        FaultCase{"NoSignature", [](BiosBuilder& b) { b.at(0, {0x55, 0x55}); }, "signature", Severity::Error,
                  "bytes 0-1 are 55 55"},
        FaultCase{"SizeByte", [](BiosBuilder& b) { b.sizeByte(0x7F); }, "size byte", Severity::Error,
                  "says 65024 bytes, the image has 65536"},
        FaultCase{"Checksum", [](BiosBuilder& b) { b.at(65535, {0x00}); }, "checksum", Severity::Error,
                  "stored 0x00, the bytes need 0x"},
        FaultCase{"PointerBeyondTheImage", [](BiosBuilder& b) { b.at(0x18, {0xF0, 0xFF}); }, "PCI data structure",
                  Severity::Error, "0xFFF0, the structure would end beyond the image"},
        FaultCase{"NoPcir", [](BiosBuilder& b) { b.text(0x100, "PCIX"); }, "PCI data structure", Severity::Error,
                  "no \"PCIR\" at 0x0100"},
        FaultCase{"OtherVendor", [](BiosBuilder& b) { b.at(0x104, {0x86, 0x80}); }, "PCI vendor and device",
                  Severity::Warning, "vendor 0x8086, device 0x0040"},
        FaultCase{"NotADisplayController", [](BiosBuilder& b) { b.at(0x10F, {0x02}); }, "PCI class code",
                  Severity::Error, "02 00 00: not a display controller (03)"},
        FaultCase{"ImageLengthBeyondTheFile", [](BiosBuilder& b) { b.at(0x110, {0x81, 0x00}); }, "PCI image length",
                  Severity::Error, "66048 bytes, more than the image's 65536"},
        FaultCase{"ImageLengthShort", [](BiosBuilder& b) { b.at(0x110, {0x40, 0x00}); }, "PCI image length",
                  Severity::Warning, "32768 bytes of the image's 65536"},
        FaultCase{"EfiCode", [](BiosBuilder& b) { b.at(0x114, {0x03}); }, "PCI code type", Severity::Warning,
                  "03: not x86 code"},
        FaultCase{"NotTheLastImage", [](BiosBuilder& b) { b.at(0x115, {0x00}); }, "PCI last-image flag",
                  Severity::Warning, "not set"},
        FaultCase{"UnknownDevice", [](BiosBuilder& b) { b.at(74, {0, 0, 0, 0}); }, "device identification",
                  Severity::Warning, "bytes 74-77 00 00 00 00: none of the known devices"},
        // 6A22 once stood for 192 MHz and runs the clock at 255 MHz.
        FaultCase{"PllFarFromTheClock", [](BiosBuilder& b) { b.at(184, {0x6A, 0x22, 0x00, 0xC0, 0x00}); },
                  "core clock", Severity::Error, "PLL 6A22 makes 255.3 MHz for the stored 192 MHz, 33.0 % away"},
        // 2 % is the limit: 7C08 makes 198.9 MHz, 2.5 % above 194 and 2.0 % above 195.
        FaultCase{"PllJustOutside", [](BiosBuilder& b) { b.at(187, {194, 0x00}); }, "core clock", Severity::Error,
                  "2.5 % away"},
        FaultCase{"PllJustInside", [](BiosBuilder& b) { b.at(187, {195, 0x00}); }, "core clock", Severity::Ok,
                  "makes 198.9 MHz for the stored 195 MHz"},
        FaultCase{"ZeroClock", [](BiosBuilder& b) { b.at(147, {0x00, 0x00}); }, "memory clock", Severity::Error,
                  "for the stored 0 MHz"}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(Validation, AnImageTooShortForAFieldSaysSo)
{
    const std::vector<Check> checks = validateImage(BiosBuilder(100).store());
    // A 100-byte image ends before byte 184, so the core clock check is an error that says the
    // image is too short.
    EXPECT_EQ(checkNamed(checks, "core clock").severity, Severity::Error);
    EXPECT_THAT(checkNamed(checks, "core clock").explanation, ::testing::HasSubstr("too short"));
    // No pointer at 0x18 (it reads 0): an ISA-style ROM, which is no error.
    EXPECT_EQ(checkNamed(checks, "PCI data structure").severity, Severity::Warning);
    // An empty image turns every row into an error, none into a warning.
    const std::vector<Check> empty = validateImage(ByteStore());
    for (const Check& c : empty)
        EXPECT_EQ(c.severity, Severity::Error) << c.name;
}

TEST(Validation, AnImageOfNoKnownDeviceSkipsTheFieldChecks)
{
    // Bytes 74-77 name no known device; fixChecksum afterwards keeps the checksum row Ok.
    const std::vector<Check> checks = validateImage(BiosBuilder().romHeader().at(74, {0x86, 0x80, 0x34, 0x12}).fixChecksum().store());
    ASSERT_GE(checks.size(), 2u);
    // The last two rows are the device check and the row saying the field checks were skipped, so
    // no clock row follows.
    const Check& device = checks[checks.size() - 2];
    const Check& skipped = checks.back();
    EXPECT_EQ(device.name, "device identification");
    EXPECT_EQ(device.severity, Severity::Warning);
    EXPECT_EQ(skipped.name + ": " + skipped.explanation, "not an XGI image: field checks skipped");
    EXPECT_EQ(skipped.severity, Severity::Warning);
    // With the clock checks skipped, no row is an error.
    for (const Check& c : checks)
        EXPECT_NE(c.severity, Severity::Error) << c.name << ": " << c.explanation;
}

TEST(Validation, EachRowNamesTheBytesItLookedAt)
{
    const std::vector<Check> checks = validateImage(BiosBuilder().romHeader().store());
    const auto range = [&](const char* name) { return checkNamed(checks, name).bytes; };
    // ByteRange is the first byte and the count: core clock spans 184-188 (the PLL, the byte
    // between and the clock), and the PCI data structure the 24 bytes from the pointer's target
    // 0x100.
    EXPECT_EQ(range("signature"), (ByteRange{0, 2}));
    EXPECT_EQ(range("size byte"), (ByteRange{2, 1}));
    EXPECT_EQ(range("checksum"), (ByteRange{65535, 1}));
    EXPECT_EQ(range("PCI data structure"), (ByteRange{0x100, 24}));
    EXPECT_EQ(range("PCI vendor and device"), (ByteRange{0x104, 4}));
    EXPECT_EQ(range("PCI class code"), (ByteRange{0x10D, 3}));
    EXPECT_EQ(range("PCI image length"), (ByteRange{0x110, 2}));
    EXPECT_EQ(range("PCI code type"), (ByteRange{0x114, 1}));
    EXPECT_EQ(range("PCI last-image flag"), (ByteRange{0x115, 1}));
    EXPECT_EQ(range("device identification"), (ByteRange{74, 4}));
    EXPECT_EQ(range("core clock"), (ByteRange{184, 5}));
    EXPECT_EQ(range("memory clock"), (ByteRange{144, 5}));
}

// ---- ROMs of several images, built byte by byte ------------------------------

namespace {

std::vector<std::string> rowsOf(const Bytes& bytes)
{
    // Each row is the severity word, the check's name and its explanation, so whole rows can be
    // compared at once.
    ByteStore image;
    image.assign(bytes);
    std::vector<std::string> rows;
    for (const Check& c : validateImage(image)) {
        const char* word = c.severity == Severity::Ok ? "ok " : c.severity == Severity::Warning ? "warning " : "error ";
        rows.push_back(word + c.name + ": " + c.explanation);
    }
    return rows;
}

std::string storedByte(const Bytes& bytes, std::size_t pos)
{
    // The stored checksum byte depends on the built bytes, so the expected row reads it from them,
    // as two hex digits, with its position.
    return "stored 0x" + toHex(bytes[pos], 2) + " at " + std::to_string(pos);
}

const std::vector<std::string> fieldRows{
    "ok device identification: bytes 74-77 CA 18 40 00: XG40 (A1 and later)",
    "ok core clock: PLL 7C08 makes 198.9 MHz for the stored 200 MHz",
    "ok memory clock: PLL 3F02 makes 305.5 MHz for the stored 305 MHz",
};

// The rows of a first image of 2 KiB, x86 code, with more images after it.
std::vector<std::string> firstOfTwoKiB(const Bytes& rom)
{
    // The checksum sits at 2047, the last byte of the first image rather than of the file, and the
    // clear last-image flag points at 2048.
    return {"ok signature: 55 AA at 0-1",
            "ok size byte: the size byte says 2048 bytes, the image length in its PCI data structure",
            "ok checksum: " + storedByte(rom, 2047) + ": the image's bytes sum to a multiple of 256",
            "ok PCI data structure: \"PCIR\" at 0x0100, where the pointer at 0x18 points",
            "ok PCI vendor and device: vendor 0x18CA, device 0x0040 (XGI)",
            "ok PCI class code: 03 00 00: a display controller",
            "ok PCI image length: 2048 bytes, at 0-2047",
            "ok PCI code type: 00: x86 code for a PC",
            "ok PCI last-image flag: not set: image 2 follows at 2048"};
}

std::vector<std::string> plus(std::vector<std::string> rows, const std::vector<std::string>& more)
{
    // rows is taken by value, so plus can be nested without changing its argument.
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

}  // namespace

TEST(ValidationChain, AnX86ImageFollowedByAnEfiImagePassesImageByImage)
{
    // A 2048-byte x86 image, then a 1024-byte EFI image: the EFI image gets no checksum row, its
    // size is called the initialization size, and positions stay absolute, so its PCIR lies at
    // 2048 + 0x1C = 0x081C with the pointer at 0x0818.
    const Bytes rom = joined({x86Image(2048, moreImages), efiImage(1024, lastImage)});
    EXPECT_EQ(rowsOf(rom),
              plus(plus(firstOfTwoKiB(rom),
                        {"ok image 2: signature: 55 AA at 2048-2049",
                         "ok image 2: size byte: the initialization size says 1024 bytes, the image length in its PCI data "
                         "structure",
                         "ok image 2: PCI data structure: \"PCIR\" at 0x081C, where the pointer at 0x0818 points",
                         "ok image 2: PCI image length: 1024 bytes, at 2048-3071",
                         "ok image 2: PCI code type: 03: EFI code for a PC's UEFI firmware",
                         "ok image 2: PCI last-image flag: set: no further image follows",
                         "ok image 2: EFI header: 0x0EF1, boot service driver (0x000B), x64 (0x8664), compressed "
                         "(0x0001), the EFI image at +0x0038",
                         "ok file length: the 2 images take 3072 bytes, the length of the file"}),
                   fieldRows));
}

TEST(ValidationChain, ThreeImagesAreWalkedToTheLastOne)
{
    // Image 2, x86, keeps its PCIR at 2048 + 0x100 = 0x0900; image 3 starts at 3072 = 0x0C00, so
    // its PCIR is at 0x0C1C, and 2048 + 1024 + 512 = 3584 bytes fill the file.
    const Bytes rom = joined({x86Image(2048, moreImages), x86Image(1024, moreImages), efiImage(512, lastImage)});
    EXPECT_EQ(rowsOf(rom),
              plus(plus(firstOfTwoKiB(rom),
                        {"ok image 2: signature: 55 AA at 2048-2049",
                         "ok image 2: size byte: the size byte says 1024 bytes, the image length in its PCI data structure",
                         "ok image 2: checksum: " + storedByte(rom, 3071) + ": the image's bytes sum to a multiple of 256",
                         "ok image 2: PCI data structure: \"PCIR\" at 0x0900, where the pointer at 0x0818 points",
                         "ok image 2: PCI image length: 1024 bytes, at 2048-3071",
                         "ok image 2: PCI code type: 00: x86 code for a PC",
                         "ok image 2: PCI last-image flag: not set: image 3 follows at 3072",
                         "ok image 3: signature: 55 AA at 3072-3073",
                         "ok image 3: size byte: the initialization size says 512 bytes, the image length in its PCI data "
                         "structure",
                         "ok image 3: PCI data structure: \"PCIR\" at 0x0C1C, where the pointer at 0x0C18 points",
                         "ok image 3: PCI image length: 512 bytes, at 3072-3583",
                         "ok image 3: PCI code type: 03: EFI code for a PC's UEFI firmware",
                         "ok image 3: PCI last-image flag: set: no further image follows",
                         "ok image 3: EFI header: 0x0EF1, boot service driver (0x000B), x64 (0x8664), compressed "
                         "(0x0001), the EFI image at +0x0038",
                         "ok file length: the 3 images take 3584 bytes, the length of the file"}),
                   fieldRows));
}

// A dump of the card's ROM window brings padding after the image, and a ROM
// without a PCI data structure is an ISA-style one: warnings, no errors.
TEST(ValidationChain, PaddingAfterTheImageAndAnIsaStyleRomAreWarnings)
{
    Bytes padded = x86Image(49152, lastImage);
    // 0xFF padding from 49152 up to 65536 leaves 16384 bytes after the image; the checksum row
    // points at 49151, the image's last byte.
    padded.resize(65536, 0xFF);
    EXPECT_EQ(rowsOf(padded),
              plus({"ok signature: 55 AA at 0-1",
                    "ok size byte: the size byte says 49152 bytes, the image length in its PCI data structure",
                    "ok checksum: " + storedByte(padded, 49151) + ": the image's bytes sum to a multiple of 256",
                    "ok PCI data structure: \"PCIR\" at 0x0100, where the pointer at 0x18 points",
                    "ok PCI vendor and device: vendor 0x18CA, device 0x0040 (XGI)",
                    "ok PCI class code: 03 00 00: a display controller",
                    "ok PCI image length: 49152 bytes, at 0-49151",
                    "ok PCI code type: 00: x86 code for a PC",
                    "ok PCI last-image flag: set: no further image follows",
                    "warning file length: 16384 bytes after the image, all FF"},
                   fieldRows));

    // 4096 zero bytes with only 55 AA: the pointer at 0x18 reads 0, and fixChecksum runs after the
    // signature so the checksum holds.
    BiosBuilder isa(4096);
    isa.at(0, {0x55, 0xAA}).fixChecksum();
    const std::vector<std::string> rows = rowsOf(isa.bytes());
    EXPECT_THAT(rows, ::testing::Contains(
                          "warning PCI data structure: no PCI data structure: an ISA-style ROM (the pointer at 0x18 is 0)"));
    EXPECT_THAT(rows, ::testing::Not(::testing::Contains(::testing::StartsWith("error "))));
}

// A crafted file of many small images: the walk stops where a card's ROM would
// and says so, instead of taking the file's length in time.
TEST(ValidationChain, IsWalkedOnlyAsFarAsACardCouldHoldIt)
{
    Bytes rom;
    // 100 images of 512 bytes, only the last flagged as last; after 64 images the walk stops, and
    // 64 × 512 = 32768 is where the 65th begins.
    for (int i = 0; i < 100; ++i) {
        const Bytes image = x86Image(512, i == 99 ? lastImage : moreImages);
        rom.insert(rom.end(), image.begin(), image.end());
    }
    const std::vector<std::string> rows = rowsOf(rom);
    EXPECT_THAT(rows, ::testing::Contains(::testing::StartsWith("ok image 64: signature")));
    EXPECT_THAT(rows, ::testing::Not(::testing::Contains(::testing::StartsWith("ok image 65: "))));
    EXPECT_THAT(rows, ::testing::Contains("warning image chain: walked 64 images; the image at 32768 and any after it "
                                          "were not looked at (a card's ROM holds at most 64 images in 16 MiB)"));
}

// fault edits the three-image ROM in place; each text in rows must appear in some row, and absent
// names rows that must not appear at all.
struct ChainFault {
    const char* name;
    std::function<void(Bytes&)> fault;  // on x86 (2048) + x86 (1024) + EFI (512)
    std::vector<std::string> rows;      // texts each found in one of the rows
    std::vector<std::string> absent;    // names of rows that must not be there
};

class ValidationChainFault : public ::testing::TestWithParam<ChainFault> {};
TEST_P(ValidationChainFault, IsFoundInItsImage)
{
    const ChainFault& c = GetParam();
    Bytes rom = joined({x86Image(2048, moreImages), x86Image(1024, moreImages), efiImage(512, lastImage)});
    c.fault(rom);
    const std::vector<std::string> rows = rowsOf(rom);
    for (const std::string& row : c.rows)
        EXPECT_THAT(rows, ::testing::Contains(::testing::HasSubstr(row)));
    for (const std::string& name : c.absent)
        EXPECT_THAT(rows, ::testing::Not(::testing::Contains(::testing::HasSubstr(" " + name + ":"))));
}

// Offsets: 2500 lies in image 2 (2048-3071); size byte 3 is 1536 bytes; the EFI image's PCIR is at
// 3072 + 0x1C, so + 0x15 is its last-image flag and + 0x10 its length, where 2 makes 1024 bytes. A
// set flag or a broken PCIR in image 2 ends the walk and leaves 512 bytes. 3072 + 4 is the EFI
// signature, + 0x0A the machine type, + 0x17 the high byte of the image offset, turning +0x0038
// into +0x0238. Code type 01 gets no EFI header row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidationChainFault,
    ::testing::Values(
        ChainFault{"ChecksumOfTheSecondImage",
                   [](Bytes& b) { b[2500] += 1; },
                   {"error image 2: checksum: stored 0x", " at 3071, the image's bytes need 0x"},
                   {}},
        ChainFault{"SizeByteOfTheSecondImage",
                   [](Bytes& b) { b[2048 + 2] = 3; },
                   {"error image 2: size byte: the size byte says 1536 bytes, more than its PCI image length of 1024"},
                   {}},
        // The middle image claims to be the last: the firmware never sees the EFI image.
        ChainFault{"LastImageFlagTooEarly",
                   [](Bytes& b) { b[2048 + 0x115] = lastImage; },
                   {"ok image 2: PCI last-image flag: set: no further image follows",
                    "warning file length: 512 bytes after the 2 images, bytes of several values"},
                   {"image 3: signature"}},
        ChainFault{"LastImageFlagMissing",
                   [](Bytes& b) { b[3072 + 0x1C + 0x15] = moreImages; },
                   {"warning image 3: PCI last-image flag: not set: the firmware looks for a further image after this "
                    "one"},
                   {}},
        ChainFault{"ImageLengthBeyondTheFile",
                   [](Bytes& b) { b[3072 + 0x1C + 0x10] = 2; },
                   {"error image 3: PCI image length: 1024 bytes from 3072 on, more than the 512 left in the file",
                    "error file length: the 3 images take 4096 bytes, more than the file's 3584"},
                   {}},
        ChainFault{"NoPcirInTheSecondImage",
                   [](Bytes& b) { b[2048 + 0x100] = 'X'; },
                   {"error image 2: PCI data structure: no \"PCIR\" at 0x0900, where the pointer at 0x0818 points",
                    "warning file length: 512 bytes after the 2 images, bytes of several values"},
                   {"image 2: PCI image length", "image 3: signature"}},
        ChainFault{"EfiSignature",
                   [](Bytes& b) { b[3072 + 4] = 0xF2; },
                   {"error image 3: EFI header: bytes 3076-3079 are F2 0E 00 00, not the EFI signature F1 0E 00 00"},
                   {}},
        ChainFault{"EfiUnknownMachine",
                   [](Bytes& b) { b[3072 + 0x0A] = 0x65; },
                   {"warning image 3: EFI header: 0x0EF1, boot service driver (0x000B), machine type 0x8665 unknown, "
                    "compressed (0x0001), the EFI image at +0x0038"},
                   {}},
        ChainFault{"EfiImageOffsetBeyondTheImage",
                   [](Bytes& b) { b[3072 + 0x17] = 0x02; },
                   {"error image 3: EFI header: 0x0EF1, boot service driver (0x000B), x64 (0x8664), compressed "
                    "(0x0001), the EFI image at +0x0238, beyond the image's 512 bytes"},
                   {}},
        ChainFault{"UnknownCodeType",
                   [](Bytes& b) { b[3072 + 0x1C + 0x14] = 0x01; },
                   {"warning image 3: PCI code type: 01: neither x86 (00) nor EFI (03) code, a PC does not run it"},
                   {"image 3: EFI header"}}),
    [](const auto& info) { return caseName(info.param.name); });
