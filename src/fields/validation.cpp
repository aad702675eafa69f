/*
 * Builds the rows validateImage returns. Each Check carries a severity, a name, an explanation
 * and, where it has one, the byte range it concerns. The ROM chain comes from romChain. A lone
 * image that fills the file goes to singleImageChecks, where the size byte and checksum cover the
 * whole file. Otherwise chainChecks checks each image against its own PCI image length, then adds
 * either an unwalked-chain row or a file-length row. The device identification row always follows;
 * when it is a warning, the clock rows are replaced by a single "not an XGI image" row.
 */
#include "fields/validation.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "fields/clocks.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "image/layout.h"
#include "image/romheader.h"

namespace sorvane {

namespace {

// The two vendor IDs vendorCheck accepts as ok. Any other ID is a warning.
constexpr std::uint16_t xgiVendorId = 0x18CA;
constexpr std::uint16_t sisVendorId = 0x1039;  // XGI's first chips came from SiS

// Offsets inside the PCI data structure, for the bytes a row looks at.
constexpr Pos vendorAndDeviceOffset = 4;
constexpr Pos classCodeOffset = 0x0D;
constexpr Pos imageLengthOffset = 0x10;
constexpr Pos codeTypeOffset = 0x14;
constexpr Pos indicatorOffset = 0x15;

// A field value with the name the EFI header row shows for it.
struct Named {
    std::uint16_t value;
    std::string_view name;
};

// These three tables name the EFI header's subsystem, machine type and compression type. A value
// not listed turns efiHeaderCheck into a warning.
constexpr std::array<Named, 3> efiSubsystems{{
    {0x0A, "application"},
    {0x0B, "boot service driver"},
    {0x0C, "runtime driver"},
}};

constexpr std::array<Named, 9> efiMachineTypes{{
    {0x014C, "IA-32"},
    {0x0200, "Itanium"},
    {0x0EBC, "EFI byte code"},
    {0x8664, "x64"},
    {0x01C2, "ARM"},
    {0xAA64, "AArch64"},
    {0x5032, "RISC-V 32"},
    {0x5064, "RISC-V 64"},
    {0x6264, "LoongArch 64"},
}};

constexpr std::array<Named, 2> efiCompressions{{
    {0x00, "not compressed"},
    {0x01, "compressed"},
}};

// For example, hex(0x18CA, 4) gives "0x18CA".
std::string hex(std::uint32_t value, int digits) { return "0x" + toHex(value, digits); }

// A position in the file in hex: four digits, eight past 64 KiB.
std::string hexPos(std::int64_t pos) { return hex(static_cast<std::uint32_t>(pos), pos > 0xFFFF ? 8 : 4); }

// The first and the last position of count bytes from pos, in decimal.
std::string span(std::int64_t pos, std::int64_t count)
{
    // Both ends are inclusive, so span(74, 4) gives "74-77".
    return std::to_string(pos) + "-" + std::to_string(pos + count - 1);
}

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
    // snprintf writes at most 32 bytes, the terminator included.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The value's name from the table, with the value; nullopt when the table has none.
template <std::size_t N>
std::optional<std::string> nameOf(const std::array<Named, N>& table, std::uint16_t value)
{
    // The first entry with the value wins, shown as in "x64 (0x8664)".
    for (const Named& entry : table)
        if (entry.value == value)
            return std::string(entry.name) + " (" + hex(value, 4) + ")";
    return std::nullopt;
}

Check signatureCheck(const ByteStore& image, Pos pos, const std::string& prefix)
{
    const std::string name = prefix + "signature";
    // The length test comes before any read, so a short image gives an error row with no byte
    // range.
    if (!image.holds(pos, 2))
        return {Severity::Error, name, "the image is too short to hold the 55 AA that a ROM begins with"};
    const ByteRange bytes{pos, 2};
    if (hasRomSignature(image, pos))
        return {Severity::Ok, name, "55 AA at " + span(pos, 2), bytes};
    return {Severity::Error, name,
            "bytes " + span(pos, 2) + " are " + hexBytes(image, pos, 2) + "; a ROM the PC runs begins with 55 AA",
            bytes};
}

Check sizeCheck(const IntegrityFigures& figures)
{
    const std::string name = "size byte";
    // With no projected size there is no size byte to read.
    if (!figures.projectedSize)
        return {Severity::Error, name, "the image is too short to hold the size byte at 2"};
    const ByteRange bytes{sizeBytePos, 1};
    const std::string says = "the size byte says " + std::to_string(*figures.projectedSize) + " bytes";
    if (figures.sizeOk())
        return {Severity::Ok, name, says + ", the length of the image", bytes};
    return {Severity::Error, name, says + ", the image has " + std::to_string(figures.actualSize), bytes};
}

// The size byte of an image of a chain, against its own PCI image length. An EFI
// image keeps a 16-bit initialization size there.
Check chainedSizeCheck(const ByteStore& image, const RomImage& rom, const std::string& prefix)
{
    const std::string name = prefix + "size byte";
    // An EFI image keeps a two-byte field here, so its range is two bytes wide where an x86
    // image's is one.
    const bool efi = rom.pci && rom.pci->codeType == efiCodeType;
    const ByteRange bytes{rom.pos + sizeBytePos, efi ? 2 : 1};
    if (!image.holds(bytes.pos, bytes.count))
        return {Severity::Error, name, "the image is too short to hold the size byte at " + std::to_string(bytes.pos)};
    // The holds test above covers both bytes, so readWord has a word to give. The count is in
    // units of sizeUnit bytes.
    const std::int64_t units = efi ? *readWord(image, bytes.pos) : image.readByte(bytes.pos);
    const std::int64_t size = units * sizeUnit;
    const std::string says =
        (efi ? "the initialization size says " : "the size byte says ") + std::to_string(size) + " bytes";
    // With no PCI structure there is no image length to compare with, so only the rest of the file
    // bounds the size.
    if (!rom.pci) {
        const std::int64_t left = image.byteCount() - rom.pos;
        if (size > left)
            return {Severity::Error, name, says + ", more than the " + std::to_string(left) + " left in the file",
                    bytes};
        return {Severity::Ok, name, says, bytes};
    }
    const std::string length = std::to_string(rom.pci->imageLength);
    if (size == rom.pci->imageLength)
        return {Severity::Ok, name, says + ", the image length in its PCI data structure", bytes};
    // A size larger than the PCI length is an error; a smaller one is only a warning.
    if (size > rom.pci->imageLength)
        return {Severity::Error, name, says + ", more than its PCI image length of " + length, bytes};
    return {Severity::Warning, name, says + " of its PCI image length of " + length, bytes};
}

Check checksumCheck(const IntegrityFigures& figures)
{
    const std::string name = "checksum";
    // Both checksum figures are missing only for an empty image.
    if (!figures.actualChecksum || !figures.calculatedChecksum)
        return {Severity::Error, name, "the image is empty"};
    // The checksum byte is the image's last byte.
    const ByteRange bytes{static_cast<Pos>(figures.actualSize - 1), 1};
    const std::string stored = "stored " + hex(static_cast<std::uint32_t>(*figures.actualChecksum), 2);
    if (figures.checksumOk())
        return {Severity::Ok, name, stored + ": all bytes sum to a multiple of 256", bytes};
    return {Severity::Error, name,
            stored + ", the bytes need " + hex(static_cast<std::uint32_t>(*figures.calculatedChecksum), 2) +
                " to sum to a multiple of 256",
            bytes};
}

// The checksum of an x86 image of a chain: its own bytes, up to its PCI image
// length (or the end of the file), sum to a multiple of 256.
Check chainedChecksumCheck(const ByteStore& image, const RomImage& rom, const std::string& prefix)
{
    const std::string name = prefix + "checksum";
    // The end is clipped to the file, so a PCI length running past it still sums only the bytes
    // that exist.
    const auto end = static_cast<Pos>(std::min<std::int64_t>(romImageEnd(image, rom), image.byteCount()));
    // An image starting at or past the clipped end has no byte to hold a checksum.
    if (end <= rom.pos)
        return {Severity::Error, name, "the image holds no bytes"};
    const Pos last = end - 1;
    const std::uint8_t stored = image.readByte(last);
    // The stored last byte must equal the value that makes the image's bytes sum to a multiple of
    // 256.
    const std::uint8_t needed = computeChecksum(image, rom.pos, end);
    const std::string storedText = "stored " + hex(stored, 2) + " at " + std::to_string(last);
    const ByteRange bytes{last, 1};
    if (stored == needed)
        return {Severity::Ok, name, storedText + ": the image's bytes sum to a multiple of 256", bytes};
    return {Severity::Error, name,
            storedText + ", the image's bytes need " + hex(needed, 2) + " to sum to a multiple of 256", bytes};
}

Check pciStructureCheck(const ByteStore& image, const RomImage& rom, const std::string& prefix)
{
    const std::string name = prefix + "PCI data structure";
    const Pos pointerPos = rom.pos + pciDataPointerPos;
    // The first image names the pointer by its offset "0x18"; a further image names it by its
    // position in the file.
    const std::string pointerName = rom.pos == 0 ? hex(pciDataPointerPos, 2) : hexPos(pointerPos);
    const std::optional<std::uint16_t> pointer = readWord(image, pointerPos);
    if (!pointer)
        return {Severity::Error, name, "the image is too short to hold the pointer at " + pointerName};
    const std::int64_t structurePos = std::int64_t{rom.pos} + *pointer;
    // A zero pointer with no structure found means a ROM without PCI data, which is a warning. A
    // structure found is tested first in spirit only, since a zero pointer with one found falls
    // through to the ok row below.
    if (*pointer == 0 && !rom.pci)
        return {Severity::Warning, name, "no PCI data structure: an ISA-style ROM (the pointer at " + pointerName +
                                             " is 0)",
                {pointerPos, 2}};
    // Whenever romChain found the structure, the row is ok and points at the whole structure
    // rather than the pointer.
    if (rom.pci)
        return {Severity::Ok, name,
                "\"PCIR\" at " + hexPos(structurePos) + ", where the pointer at " + pointerName + " points",
                {rom.pci->pos, pciDataLen}};
    const ByteRange bytes{pointerPos, 2};
    // This splits the error into a pointer that runs past the image and a pointer that lands on
    // bytes other than "PCIR".
    if (structurePos + pciDataLen > image.byteCount())
        return {Severity::Error, name,
                "the pointer at " + pointerName + " gives " + hex(*pointer, 4) +
                    ", the structure would end beyond the image",
                bytes};
    return {Severity::Error, name,
            "no \"PCIR\" at " + hexPos(structurePos) + ", where the pointer at " + pointerName + " points", bytes};
}

Check vendorCheck(const PciData& pci)
{
    const std::string name = "PCI vendor and device";
    const ByteRange bytes{pci.pos + vendorAndDeviceOffset, 4};
    const std::string ids = "vendor " + hex(pci.vendorId, 4) + ", device " + hex(pci.deviceId, 4);
    // XGI and SiS are both ok; the device ID is shown but not judged.
    if (pci.vendorId == xgiVendorId)
        return {Severity::Ok, name, ids + " (XGI)", bytes};
    if (pci.vendorId == sisVendorId)
        return {Severity::Ok, name, ids + " (SiS)", bytes};
    return {Severity::Warning, name, ids + ": neither XGI (0x18CA) nor SiS (0x1039)", bytes};
}

Check classCheck(const PciData& pci)
{
    const std::string name = "PCI class code";
    const ByteRange bytes{pci.pos + classCodeOffset, 3};
    const std::string code = toHex(pci.baseClass, 2) + " " + toHex(pci.subClass, 2) + " " + toHex(pci.interface, 2);
    // Only the base class is judged. The sub class and interface bytes are shown as they are.
    if (pci.baseClass == displayControllerClass)
        return {Severity::Ok, name, code + ": a display controller", bytes};
    return {Severity::Error, name, code + ": not a display controller (03)", bytes};
}

Check imageLengthCheck(const PciData& pci, Pos length)
{
    const std::string name = "PCI image length";
    const ByteRange bytes{pci.pos + imageLengthOffset, 2};
    const std::string says = std::to_string(pci.imageLength) + " bytes";
    // As with the size byte, a PCI length longer than the image is an error and a shorter one a
    // warning.
    if (pci.imageLength == length)
        return {Severity::Ok, name, says + ", the length of the image", bytes};
    if (pci.imageLength > length)
        return {Severity::Error, name, says + ", more than the image's " + std::to_string(length), bytes};
    return {Severity::Warning, name, says + " of the image's " + std::to_string(length), bytes};
}

// The image length of an image of a chain: what is left of the file from the
// image's start on must hold it.
Check chainedLengthCheck(const ByteStore& image, const RomImage& rom, const std::string& prefix)
{
    const PciData& pci = *rom.pci;
    const std::string name = prefix + "PCI image length";
    const ByteRange bytes{pci.pos + imageLengthOffset, 2};
    const std::int64_t left = image.byteCount() - rom.pos;
    const std::string says = std::to_string(pci.imageLength) + " bytes";
    // A zero length is an error on its own, since the walk would find the next image at the same
    // place.
    if (pci.imageLength == 0)
        return {Severity::Error, name, "0 bytes: no further image can be found after it", bytes};
    if (pci.imageLength > left)
        return {Severity::Error, name,
                says + " from " + std::to_string(rom.pos) + " on, more than the " + std::to_string(left) +
                    " left in the file",
                bytes};
    // For example, 65536 bytes from 0 shows as "at 0-65535".
    return {Severity::Ok, name, says + ", at " + span(rom.pos, pci.imageLength), bytes};
}

// The first image must be x86 code, what a PC's BIOS runs for the card; a further
// image may also be EFI code, what UEFI firmware runs.
Check codeTypeCheck(const PciData& pci, const std::string& prefix, bool firstImage)
{
    const std::string name = prefix + "PCI code type";
    const ByteRange bytes{pci.pos + codeTypeOffset, 1};
    // x86 code is ok for any image.
    if (pci.codeType == x86CodeType)
        return {Severity::Ok, name, "00: x86 code for a PC", bytes};
    // The first image is tested before EFI, so an EFI first image is a warning: a PC's BIOS runs
    // the first image.
    if (firstImage)
        return {Severity::Warning, name, toHex(pci.codeType, 2) + ": not x86 code (00), a PC does not run it", bytes};
    if (pci.codeType == efiCodeType)
        return {Severity::Ok, name, "03: EFI code for a PC's UEFI firmware", bytes};
    return {Severity::Warning, name,
            toHex(pci.codeType, 2) + ": neither x86 (00) nor EFI (03) code, a PC does not run it", bytes};
}

// nextImage: the number and position of the image that follows, when one does.
Check lastImageCheck(const PciData& pci, const std::string& prefix,
                     std::optional<std::pair<std::size_t, Pos>> nextImage = std::nullopt)
{
    const std::string name = prefix + "PCI last-image flag";
    const ByteRange bytes{pci.pos + indicatorOffset, 1};
    // A set flag is ok even though a further image may follow.
    if (pci.lastImage)
        return {Severity::Ok, name, "set: no further image follows", bytes};
    // With the flag clear, a following image that was found makes the row ok. Without one, the
    // firmware looks for an image that is not there.
    if (nextImage)
        return {Severity::Ok, name,
                "not set: image " + std::to_string(nextImage->first) + " follows at " +
                    std::to_string(nextImage->second),
                bytes};
    return {Severity::Warning, name, "not set: the firmware looks for a further image after this one", bytes};
}

Check efiHeaderCheck(const ByteStore& image, const RomImage& rom, const std::string& prefix)
{
    const std::string name = prefix + "EFI header";
    const std::optional<EfiHeader> header = readEfiHeader(image, rom.pos);
    // The EFI signature check runs only once the header is known to fit.
    if (!header)
        return {Severity::Error, name, "the image is too short to hold the EFI header"};
    // The range runs from the EFI signature to the end of the header.
    const ByteRange bytes{rom.pos + efiSignatureOffset, efiHeaderLen - efiSignatureOffset};
    if (header->signature != efiSignature)
        return {Severity::Error, name,
                "bytes " + span(rom.pos + efiSignatureOffset, 4) + " are " +
                    hexBytes(image, rom.pos + efiSignatureOffset, 4) + ", not the EFI signature F1 0E 00 00",
                bytes};
    Severity severity = Severity::Ok;
    // Any unknown name lowers the row to a warning. An offset error set below comes later and so
    // overrides that.
    const auto known = [&](std::optional<std::string> text, const char* what, std::uint16_t value) {
        if (text)
            return *text;
        severity = Severity::Warning;
        return std::string(what) + " " + hex(value, 4) + " unknown";
    };
    std::string text = "0x0EF1, " + known(nameOf(efiSubsystems, header->subsystem), "subsystem", header->subsystem) +
                       ", " + known(nameOf(efiMachineTypes, header->machineType), "machine type", header->machineType) +
                       ", " +
                       known(nameOf(efiCompressions, header->compressionType), "compression type",
                             header->compressionType);
    // The length is the image's own, from its start to romImageEnd.
    const std::int64_t length = romImageEnd(image, rom) - rom.pos;
    text += ", the EFI image at +" + hex(header->imageOffset, 4);
    // An EFI image offset at or past the image's length lies outside it, which is an error.
    if (header->imageOffset >= length) {
        severity = Severity::Error;
        text += ", beyond the image's " + std::to_string(length) + " bytes";
    }
    return {severity, name, text, bytes};
}

// True when every byte of [from, to) is value. Blocks are compared whole, which
// the compiler turns into vector code: padding is read at the speed of memory.
bool allEqual(const ByteStore& image, Pos from, Pos to, std::uint8_t value)
{
    bool equal = true;
    // forEachPiece hands the range over in pieces. Once equal is false, no later piece is scanned.
    image.forEachPiece(from, to, [&](std::span<const std::uint8_t> piece) {
        constexpr std::size_t block = 4096;
        for (std::size_t at = 0; equal && at < piece.size(); at += block) {
            const std::size_t end = std::min(piece.size(), at + block);
            // ORing the XOR of each byte with the value gives zero only when every byte in the
            // block equals it.
            std::uint8_t differ = 0;
            for (std::size_t i = at; i < end; ++i)
                differ |= static_cast<std::uint8_t>(piece[i] ^ value);
            equal = differ == 0;
        }
    });
    return equal;
}

// What the bytes [from, to) hold: all one value (FF or 00 padding) or not. Only
// the first romWindowSize of them are looked at: past a card's ROM window
// nothing is part of the ROM.
std::string paddingText(const ByteStore& image, Pos from, Pos to)
{
    // The look stops romWindowSize bytes after the start, or at the end of the range, whichever
    // comes first.
    const auto looked = static_cast<Pos>(std::min<std::int64_t>(to, std::int64_t{from} + romWindowSize));
    // The first byte sets the value all the others are compared with. fileLengthCheck calls this
    // only when at least one byte follows the images.
    const std::uint8_t first = image.readByte(from);
    if (!allEqual(image, from, looked, first))
        return "bytes of several values";
    const std::string value = "all " + toHex(first, 2);
    // For example, a long run of FF reads "all FF in the first" followed by the count looked at.
    return looked == to ? value : value + " in the first " + std::to_string(looked - from);
}

// The file against the images of its chain: what follows the last image is
// padding that a dump of the card's ROM window brings along.
Check fileLengthCheck(const ByteStore& image, const std::vector<RomImage>& chain)
{
    const std::string name = "file length";
    // The chain's last image ends where romImageEnd says, so the file is measured against that.
    const std::int64_t end = romImageEnd(image, chain.back());
    const std::int64_t length = image.byteCount();
    const std::string images = chain.size() == 1 ? "the image" : "the " + std::to_string(chain.size()) + " images";
    // An exact fit is ok, overrunning the file is an error, and trailing bytes are a warning.
    if (end == length)
        return {Severity::Ok, name, images + " take " + std::to_string(end) + " bytes, the length of the file"};
    if (end > length)
        return {Severity::Error, name,
                images + " take " + std::to_string(end) + " bytes, more than the file's " + std::to_string(length)};
    const auto from = static_cast<Pos>(end);
    const auto count = static_cast<Pos>(length - end);
    // The warning's range covers all the trailing bytes, while the text describes at most a ROM
    // window of them.
    return {Severity::Warning, name,
            std::to_string(count) + " bytes after " + images + ", " + paddingText(image, from, static_cast<Pos>(length)),
            {from, count}};
}

// A further image the walk of the chain did not look at (romChain's limits).
std::optional<Check> unwalkedCheck(const ByteStore& image, const std::vector<RomImage>& chain)
{
    const std::optional<Pos> next = unwalkedImage(image, chain);
    if (!next)
        return std::nullopt;
    // This row takes the place of the file-length row in chainChecks, since the chain's true end
    // is unknown.
    return Check{Severity::Warning, "image chain",
                 "walked " + std::to_string(chain.size()) + " images; the image at " + std::to_string(*next) +
                     " and any after it were not looked at (a card's ROM holds at most " +
                     std::to_string(romChainMaxImages) + " images in " + std::to_string(romWindowSize / 1024 / 1024) +
                     " MiB)",
                 {*next, 2}};
}

Check deviceCheck(const ByteStore& image)
{
    const std::string name = "device identification";
    // The four bytes from vendorIdPos hold both sub IDs and must fit before identify reads them.
    if (!image.holds(vendorIdPos, deviceIdLen))
        return {Severity::Error, name, "the image is too short to hold bytes 74-77"};
    const ByteRange bytes{vendorIdPos, deviceIdLen};
    const std::string text = "bytes 74-77 " + hexBytes(image, vendorIdPos, deviceIdLen);
    // identify gives an index into deviceIds when the bytes name a known device.
    if (const std::optional<int> device = identify(image).device)
        return {Severity::Ok, name, text + ": " + std::string(deviceIds[static_cast<std::size_t>(*device)].name),
                bytes};
    // This warning is what makes validateImage skip the clock rows.
    return {Severity::Warning, name, text + ": none of the known devices", bytes};
}

Check clockCheck(const ByteStore& image, const char* name, Pos clockPos)
{
    // clockFieldInside is tested first, so readClock and readPllSetting below have their bytes.
    if (!clockFieldInside(image, clockPos))
        return {Severity::Error, name, "the image is too short to hold the clock and its PLL setting"};
    // The range starts at the PLL setting, pllOffset bytes before the clock, and ends with the
    // clock's two bytes.
    const ByteRange bytes{clockPos - pllOffset, pllOffset + 2};
    const int mhz = *readClock(image, clockPos);
    const std::string pll = *readPllSetting(image, clockPos);
    const double makes = pllFrequency(pll);
    const std::string what =
        "PLL " + pll + " makes " + formatted("%.1f", makes) + " MHz for the stored " + std::to_string(mhz) + " MHz";
    // A stored 0 MHz is an error before the division below could divide by zero.
    if (mhz == 0)
        return {Severity::Error, name, what, bytes};
    // The gap is relative to the stored clock. For example, a PLL making 297.0 MHz for a stored
    // 300 MHz is 0.01 away, shown as 1.0 %, and is an error only above pllTolerance.
    const double off = std::abs(makes - mhz) / mhz;
    if (off > pllTolerance)
        return {Severity::Error, name, what + ", " + formatted("%.1f", off * 100) + " % away", bytes};
    return {Severity::Ok, name, what, bytes};
}

// A ROM of one image: its size byte and checksum cover the whole file. A lone
// image with another code type than x86 is no video BIOS a PC runs; the code type
// row says so, and its header is not looked into.
std::vector<Check> singleImageChecks(const ByteStore& image, const RomImage& rom)
{
    // The whole-file figures give the size and checksum rows that cover the file.
    const IntegrityFigures figures = integrityFigures(image);
    // These four rows come in this order for every lone image, with or without PCI data.
    std::vector<Check> checks{signatureCheck(image, 0, ""), sizeCheck(figures), checksumCheck(figures),
                              pciStructureCheck(image, rom, "")};
    if (const std::optional<PciData>& pci = rom.pci) {
        checks.push_back(vendorCheck(*pci));
        checks.push_back(classCheck(*pci));
        // The PCI image length is judged against the whole file here.
        checks.push_back(imageLengthCheck(*pci, image.byteCount()));
        checks.push_back(codeTypeCheck(*pci, "", true));
        checks.push_back(lastImageCheck(*pci, ""));
    }
    return checks;
}

// A ROM of several images: each is checked on its own, then the file against all.
std::vector<Check> chainChecks(const ByteStore& image, const std::vector<RomImage>& chain)
{
    std::vector<Check> checks;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const RomImage& rom = chain[i];
        const bool first = i == 0;
        const std::string prefix = first ? "" : "image " + std::to_string(i + 1) + ": ";
        checks.push_back(signatureCheck(image, rom.pos, prefix));
        checks.push_back(chainedSizeCheck(image, rom, prefix));
        // Only an x86 image, or one with no PCI data, gets a checksum row. An EFI image's bytes
        // are not summed.
        if (!rom.pci || rom.pci->codeType == x86CodeType)
            checks.push_back(chainedChecksumCheck(image, rom, prefix));
        checks.push_back(pciStructureCheck(image, rom, prefix));
        if (!rom.pci)
            continue;
        // Vendor and class are looked at for the first image only; the rows of later images carry
        // a prefix and have no such rows.
        if (first) {
            checks.push_back(vendorCheck(*rom.pci));
            checks.push_back(classCheck(*rom.pci));
        }
        checks.push_back(chainedLengthCheck(image, rom, prefix));
        checks.push_back(codeTypeCheck(*rom.pci, prefix, first));
        std::optional<std::pair<std::size_t, Pos>> next;
        if (i + 1 < chain.size())
            next = std::pair{i + 2, chain[i + 1].pos};
        checks.push_back(lastImageCheck(*rom.pci, prefix, next));
        if (rom.pci->codeType == efiCodeType)
            checks.push_back(efiHeaderCheck(image, rom, prefix));
    }
    // Either the unwalked row or the file-length row is added, never both.
    if (std::optional<Check> unwalked = unwalkedCheck(image, chain))
        checks.push_back(*unwalked);
    else
        checks.push_back(fileLengthCheck(image, chain));
    return checks;
}

}  // namespace

std::vector<Check> validateImage(const ByteStore& image)
{
    const std::vector<RomImage> chain = romChain(image);
    // Several images, or one that ends before the file does, are judged by their own lengths. A
    // lone image filling the file is judged as the whole file.
    const bool ownLengths = chain.size() > 1 || imagesEndBeforeFile(image, chain);
    std::vector<Check> checks = ownLengths ? chainChecks(image, chain) : singleImageChecks(image, chain.front());
    const Check device = deviceCheck(image);
    checks.push_back(device);
    // The clocks of an image of another chip are bytes that mean something else.
    if (device.severity == Severity::Warning) {
        // The row reuses the device row's byte range, so it points at bytes 74-77.
        checks.push_back({Severity::Warning, "not an XGI image", "field checks skipped", device.bytes});
        return checks;
    }
    // The core clock row comes before the memory clock row, in every image that gets clock rows.
    checks.push_back(clockCheck(image, "core clock", coreClockPos));
    checks.push_back(clockCheck(image, "memory clock", memClockPos));
    return checks;
}

}  // namespace sorvane
