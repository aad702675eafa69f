#include "fields/validation.h"

#include <cmath>
#include <cstdio>

#include "fields/clocks.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/layout.h"
#include "image/romheader.h"

namespace sorvane {

namespace {

constexpr std::uint16_t xgiVendorId = 0x18CA;
constexpr std::uint16_t sisVendorId = 0x1039;  // XGI's first chips came from SiS

std::string hex(std::uint32_t value, int digits) { return "0x" + toHex(value, digits); }

std::string hexBytes(const ByteStore& image, Pos pos, Pos len)
{
    std::string text;
    for (Pos p = pos; p < pos + len; ++p)
        text += (text.empty() ? "" : " ") + toHex(image.readByte(p), 2);
    return text;
}

std::string formatted(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

Check signatureCheck(const ByteStore& image)
{
    const std::string name = "signature";
    if (!image.holds(romSignaturePos, 2))
        return {Severity::Error, name, "the image is too short to hold the 55 AA that a ROM begins with"};
    if (hasRomSignature(image))
        return {Severity::Ok, name, "55 AA at 0-1"};
    return {Severity::Error, name,
            "bytes 0-1 are " + hexBytes(image, romSignaturePos, 2) + "; a ROM the PC runs begins with 55 AA"};
}

Check sizeCheck(const IntegrityFigures& figures)
{
    const std::string name = "size byte";
    if (!figures.projectedSize)
        return {Severity::Error, name, "the image is too short to hold the size byte at 2"};
    const std::string says = "the size byte says " + std::to_string(*figures.projectedSize) + " bytes";
    if (figures.sizeOk())
        return {Severity::Ok, name, says + ", the length of the image"};
    return {Severity::Error, name, says + ", the image has " + std::to_string(figures.actualSize)};
}

Check checksumCheck(const IntegrityFigures& figures)
{
    const std::string name = "checksum";
    if (!figures.actualChecksum || !figures.calculatedChecksum)
        return {Severity::Error, name, "the image is empty"};
    const std::string stored = "stored " + hex(static_cast<std::uint32_t>(*figures.actualChecksum), 2);
    if (figures.checksumOk())
        return {Severity::Ok, name, stored + ": all bytes sum to a multiple of 256"};
    return {Severity::Error, name,
            stored + ", the bytes need " + hex(static_cast<std::uint32_t>(*figures.calculatedChecksum), 2) +
                " to sum to a multiple of 256"};
}

Check pciStructureCheck(const ByteStore& image, const std::optional<PciData>& pci)
{
    const std::string name = "PCI data structure";
    const std::optional<std::uint16_t> pointer = readWord(image, pciDataPointerPos);
    if (!pointer)
        return {Severity::Error, name, "the image is too short to hold the pointer at 0x18"};
    const std::string at = hex(*pointer, 4);
    if (pci)
        return {Severity::Ok, name, "\"PCIR\" at " + at + ", where the pointer at 0x18 points"};
    if (!image.holds(*pointer, pciDataLen))
        return {Severity::Error, name,
                "the pointer at 0x18 gives " + at + ", the structure would end beyond the image"};
    return {Severity::Error, name, "no \"PCIR\" at " + at + ", where the pointer at 0x18 points"};
}

Check vendorCheck(const PciData& pci)
{
    const std::string name = "PCI vendor and device";
    const std::string ids = "vendor " + hex(pci.vendorId, 4) + ", device " + hex(pci.deviceId, 4);
    if (pci.vendorId == xgiVendorId)
        return {Severity::Ok, name, ids + " (XGI)"};
    if (pci.vendorId == sisVendorId)
        return {Severity::Ok, name, ids + " (SiS)"};
    return {Severity::Warning, name, ids + ": neither XGI (0x18CA) nor SiS (0x1039)"};
}

Check classCheck(const PciData& pci)
{
    const std::string name = "PCI class code";
    const std::string code = toHex(pci.baseClass, 2) + " " + toHex(pci.subClass, 2) + " " + toHex(pci.interface, 2);
    if (pci.baseClass == displayControllerClass)
        return {Severity::Ok, name, code + ": a display controller"};
    return {Severity::Error, name, code + ": not a display controller (03)"};
}

Check imageLengthCheck(const PciData& pci, Pos length)
{
    const std::string name = "PCI image length";
    const std::string says = std::to_string(pci.imageLength) + " bytes";
    if (pci.imageLength == length)
        return {Severity::Ok, name, says + ", the length of the image"};
    if (pci.imageLength > length)
        return {Severity::Error, name, says + ", more than the image's " + std::to_string(length)};
    return {Severity::Warning, name, says + " of the image's " + std::to_string(length)};
}

Check codeTypeCheck(const PciData& pci)
{
    const std::string name = "PCI code type";
    if (pci.codeType == x86CodeType)
        return {Severity::Ok, name, "00: x86 code for a PC"};
    return {Severity::Warning, name, toHex(pci.codeType, 2) + ": not x86 code (00), a PC does not run it"};
}

Check lastImageCheck(const PciData& pci)
{
    const std::string name = "PCI last-image flag";
    if (pci.lastImage)
        return {Severity::Ok, name, "set: no further image follows"};
    return {Severity::Warning, name, "not set: the firmware looks for a further image after this one"};
}

Check deviceCheck(const ByteStore& image)
{
    const std::string name = "device identification";
    if (!image.holds(vendorIdPos, deviceIdLen))
        return {Severity::Error, name, "the image is too short to hold bytes 74-77"};
    const std::string bytes = "bytes 74-77 " + hexBytes(image, vendorIdPos, deviceIdLen);
    if (const std::optional<int> device = identify(image).device)
        return {Severity::Ok, name, bytes + ": " + std::string(deviceIds[static_cast<std::size_t>(*device)].name)};
    return {Severity::Warning, name, bytes + ": none of the known devices"};
}

Check clockCheck(const ByteStore& image, const char* name, Pos clockPos)
{
    if (!clockFieldInside(image, clockPos))
        return {Severity::Error, name, "the image is too short to hold the clock and its PLL setting"};
    const int mhz = *readClock(image, clockPos);
    const std::string pll = *readPllSetting(image, clockPos);
    const double makes = pllFrequency(pll);
    const std::string what =
        "PLL " + pll + " makes " + formatted("%.1f", makes) + " MHz for the stored " + std::to_string(mhz) + " MHz";
    if (mhz == 0)
        return {Severity::Error, name, what};
    const double off = std::abs(makes - mhz) / mhz;
    if (off > pllTolerance)
        return {Severity::Error, name, what + ", " + formatted("%.1f", off * 100) + " % away"};
    return {Severity::Ok, name, what};
}

}  // namespace

std::vector<Check> validateImage(const ByteStore& image)
{
    const IntegrityFigures figures = integrityFigures(image, image.bytes());
    const std::optional<PciData> pci = readPciData(image);
    std::vector<Check> checks{signatureCheck(image), sizeCheck(figures), checksumCheck(figures),
                              pciStructureCheck(image, pci)};
    if (pci) {
        checks.push_back(vendorCheck(*pci));
        checks.push_back(classCheck(*pci));
        checks.push_back(imageLengthCheck(*pci, image.byteCount()));
        checks.push_back(codeTypeCheck(*pci));
        checks.push_back(lastImageCheck(*pci));
    }
    checks.push_back(deviceCheck(image));
    checks.push_back(clockCheck(image, "core clock", coreClockPos));
    checks.push_back(clockCheck(image, "memory clock", memClockPos));
    return checks;
}

}  // namespace sorvane
