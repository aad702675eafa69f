// Before a save: the ROM checks that held on the file as loaded and fail now.

#include "fields/savecheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A whole image with a ROM header, as loaded from its file.
ByteStore loadedRom(BiosBuilder builder = BiosBuilder())
{
    // romHeader gives the image a ROM header, so the header checks hold before any edit.
    ByteStore image;
    image.load(builder.romHeader().bytes());
    return image;
}

// One edit and the sentences the save should ask about, in order; an empty list means the save
// asks nothing.
struct BreakCase {
    const char* name;
    std::function<void(ByteStore&)> edit;
    std::vector<std::string> asked;  // the sentences, in order
};

class SaveCheck : public ::testing::TestWithParam<BreakCase> {};

}  // namespace

TEST_P(SaveCheck, NamesEachCheckTheEditBroke)
{
    ByteStore image = loadedRom();
    // The checks are taken before the edit; checksBrokenBySave compares them with the edited
    // image, so only a check that held before and fails after yields a sentence.
    const std::vector<Check> loaded = validateImage(image);
    GetParam().edit(image);
    EXPECT_EQ(checksBrokenBySave(image, loaded), GetParam().asked);
}

// Vendor bytes 86 80 read as 0x8086; class code byte 0x02 replaces 03; inserting one byte at 0x200
// makes the file 65537 bytes while the size byte and PCI length still say 65536; the byte at
// 0x3000 only spoils the checksum, and the PLL bytes only break the core clock check, and neither
// is asked about.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCheck,
    ::testing::Values(
        BreakCase{"Signature", [](ByteStore& s) { s.writeByte(1, 0x00); },
                  {"The image no longer starts with 55 AA: a card may not start with it."}},
        BreakCase{"SizeByte", [](ByteStore& s) { s.writeByte(2, 0x40); },
                  {"The size byte at 2 no longer gives the length of the image: the PC may copy too little or too "
                   "much of it."}},
        BreakCase{"PciPointer", [](ByteStore& s) { s.writeByte(0x18, 0x20); },
                  {"The pointer at 0x18 no longer leads to the PCI data structure (\"PCIR\"): the firmware may not "
                   "take the image for the card."}},
        BreakCase{"Vendor", [](ByteStore& s) { s.writeBytes(0x104, Bytes{0x86, 0x80}); },
                  {"The PCI vendor is no longer XGI or SiS: the firmware may not take the image for the card."}},
        BreakCase{"ClassCode", [](ByteStore& s) { s.writeByte(0x10F, 0x02); },
                  {"The PCI class code no longer says display controller (03): the PC may not start the image as "
                   "the card's video BIOS."}},
        BreakCase{"ImageLength", [](ByteStore& s) { s.writeByte(0x110, 0x40); },
                  {"The PCI image length no longer gives the length of the image: the PC may copy too little or "
                   "too much of it."}},
        BreakCase{"CodeType", [](ByteStore& s) { s.writeByte(0x114, 0x03); },
                  {"The PCI code type no longer says x86 code (00): a PC does not run the image."}},
        BreakCase{"LastImageFlag", [](ByteStore& s) { s.writeByte(0x115, 0x00); },
                  {"The PCI last-image flag is no longer set: the firmware looks for a further image after this "
                   "one."}},
        BreakCase{"Device", [](ByteStore& s) { s.writeBytes(74, Bytes{0, 0, 0, 0}); },
                  {"Bytes 74-77 (the sub vendor and sub system IDs) no longer name a known device: drivers and "
                   "this editor may not know the card."}},
        // A byte inserted before the end: the image, as its size byte and PCI image
        // length say, no longer fills the file.
        BreakCase{"ByteInserted", [](ByteStore& s) { s.insertBytes(0x200, Bytes{0x00}); },
                  {"The image no longer fills the file: a card takes only the image, not the bytes after it."}},
        // The save stores the checksum; a clock is the user's to pick.
        BreakCase{"ChecksumOnly", [](ByteStore& s) { s.writeByte(0x3000, 0x11); }, {}},
        BreakCase{"PllFarFromItsClock", [](ByteStore& s) { s.writeBytes(184, Bytes{0x6A, 0x22}); }, {}},
        BreakCase{"NothingChanged", [](ByteStore&) {}, {}}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(SaveCheck, AsksNothingAboutAChecksThatFailedOnTheFileAsLoaded)
{
    // Loaded without 55 AA and with another vendor: breaking them further asks
    // nothing; the class code, which held, still asks.
    BiosBuilder builder;
    // Bytes 0-1 set to 00 00 and vendor 0x8086 make these two checks fail on the image as loaded.
    builder.romHeader().at(0, {0x00, 0x00}).at(0x104, {0x86, 0x80});
    ByteStore image;
    image.load(builder.bytes());
    const std::vector<Check> loaded = validateImage(image);
    image.writeBytes(0, Bytes{0x12, 0x34});
    image.writeBytes(0x104, Bytes{0x34, 0x12});
    image.writeByte(0x10F, 0x02);
    EXPECT_THAT(checksBrokenBySave(image, loaded),
                ElementsAre("The PCI class code no longer says display controller (03): the PC may not start the "
                            "image as the card's video BIOS."));
}

TEST(SaveCheck, PairsChecksOfOneNameInTheirOrderAndExplainsAnUnknownOne)
{
    // Checks of one name are paired by position: the first signature, Ok at load and an error now,
    // yields the fixed sentence; the second was only a warning at load, so its error asks nothing.
    const std::vector<Check> loaded{{Severity::Ok, "signature", "55 AA at 0-1"},
                                    {Severity::Warning, "signature", "bytes 0-1 are 00 00"},
                                    {Severity::Ok, "EFI header", "0x0EF1"}};
    // EFI header has no sentence of its own, so the general one quotes its name and current
    // explanation; the last check has no partner among the loaded ones and is passed over.
    const std::vector<Check> now{{Severity::Error, "signature", "bytes 0-1 are 55 55"},
                                 {Severity::Error, "signature", "bytes 0-1 are 11 11"},
                                 {Severity::Error, "EFI header", "signature 0x0000, not 0x0EF1"},
                                 {Severity::Error, "a check added since", "not there on the file as loaded"}};
    EXPECT_THAT(checksBrokenSince(loaded, now),
                ElementsAre("The image no longer starts with 55 AA: a card may not start with it.",
                            "The check \"EFI header\" no longer holds: signature 0x0000, not 0x0EF1."));
}

TEST(SaveCheck, QuestionPutsSaveAnywayAfterOneSentenceOrOnItsOwnLine)
{
    // A single sentence keeps the question on its line after a space; several go one per line,
    // with the question on a last line of its own.
    EXPECT_EQ(saveAnywayQuestion({"The image no longer starts with 55 AA: a card may not start with it."}),
              "The image no longer starts with 55 AA: a card may not start with it. Save anyway?");
    EXPECT_EQ(saveAnywayQuestion({"One.", "Two."}), "One.\nTwo.\nSave anyway?");
}
