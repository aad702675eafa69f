#include "fields/validation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/biosbuilder.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;

namespace {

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
    const Bytes bytes = c.check == std::string("checksum") ? builder.bytes() : builder.fixChecksum().bytes();
    ByteStore image;
    image.assign(bytes);
    const std::vector<Check> checks = validateImage(image);
    const Check& check = checkNamed(checks, c.check);
    EXPECT_EQ(check.severity, c.severity) << check.explanation;
    EXPECT_THAT(check.explanation, ::testing::HasSubstr(c.explanation));
}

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
    EXPECT_EQ(checkNamed(checks, "core clock").severity, Severity::Error);
    EXPECT_THAT(checkNamed(checks, "core clock").explanation, ::testing::HasSubstr("too short"));
    EXPECT_EQ(checkNamed(checks, "PCI data structure").severity, Severity::Error);
    const std::vector<Check> empty = validateImage(ByteStore());
    for (const Check& c : empty)
        EXPECT_EQ(c.severity, Severity::Error) << c.name;
}
