#include "image/cardrom.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/fd.h"
#include "image/filecalls.h"
#include "image/imageops.h"

namespace sorvane {

namespace {

namespace fs = std::filesystem;

constexpr unsigned displayControllerClass = 0x03;
constexpr std::size_t readPiece = 64 * 1024;

// What a rom file takes, as `echo` writes it: the kernel turns the ROM off only
// for "0" and a line break at the start, and on for anything else.
constexpr std::string_view romOn = "1\n";
constexpr std::string_view romOff = "0\n";

struct VendorName {
    std::uint16_t id;
    const char* name;
};

constexpr std::array<VendorName, 9> vendorNames{{
    {0x18CA, "XGI"},
    {0x1039, "SiS"},
    {0x1002, "AMD"},
    {0x10DE, "NVIDIA"},
    {0x8086, "Intel"},
    {0x102B, "Matrox"},
    {0x1A03, "ASPEED"},
    {0x5333, "S3"},
    {0x1234, "QEMU"},
}};

// A number the kernel writes as "0x18ca" and a line break; nullopt for anything else.
std::optional<unsigned> readHexFile(const fs::path& file)
{
    // The kernel's attribute files are plain files; anything else is not read (a
    // FIFO would never end).
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec)))
        return std::nullopt;
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text.size() < 3 || text.compare(0, 2, "0x") != 0)
        return std::nullopt;
    const std::string digits = text.substr(2);
    if (digits.size() > 8 || !isHex(digits))
        return std::nullopt;
    return hexValue(digits);
}

std::string cardPlace(const std::string& address) { return "the card at " + address; }

constexpr const char* notPlainText = "its rom file is not a plain file";

// The rom file opened as `flags` asks, where it is a plain file as the kernel's
// is: a symbolic link is not followed (what it leads to is not the card's), and a
// FIFO or device is neither opened nor waited on. Where it cannot be opened the
// Fd is invalid and errno says why (0: it is not a plain file).
Fd openRomFile(const std::string& rom, int flags)
{
    struct stat st {};
    if (::lstat(rom.c_str(), &st) != 0)
        return Fd(-1);
    if (!S_ISREG(st.st_mode)) {
        errno = 0;
        return Fd(-1);
    }
    Fd fd(::open(rom.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return fd;
    // Changed between the look and the open: looked at again on what was opened.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = 0;
        return Fd(-1);
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Why a rom file could not be opened: errno's words, or that it is not a plain file.
std::string openFailure(int err) { return err == 0 ? std::string(notPlainText) : errnoText(err); }

bool writeSwitch(int fd, std::string_view text)
{
    return fileCalls().pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

// Reads the open ROM to its end: its length is known only once it ends. The
// error, or nullopt.
std::optional<std::string> readToEnd(int fd, ImageBytes& bytes)
{
    std::size_t got = 0;
    for (;;) {
        if (bytes.size() < got + readPiece)
            bytes.resize(got + readPiece);
        const ssize_t n = fileCalls().read(fd, bytes.data() + got, readPiece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoText(errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        if (static_cast<std::int64_t>(got) >= imageSizeLimit())
            return std::string("the ROM is 2 GiB or larger");
    }
    bytes.resize(got);
    return std::nullopt;
}

std::string unknownCardText(const std::string& address, const std::vector<CardRom>& cards)
{
    std::string text = "No graphics card with a ROM at " + address + ".";
    if (cards.empty())
        return text + " This computer has none that Linux lists in /sys/bus/pci/devices.";
    text += " The ones there are:";
    for (const CardRom& card : cards)
        text += " " + card.address;
    return text + ".";
}

}  // namespace

std::string cardText(const CardRom& card)
{
    const auto known = std::find_if(vendorNames.begin(), vendorNames.end(),
                                    [&](const VendorName& v) { return v.id == card.vendorId; });
    const std::string vendor = "0x" + toHex(card.vendorId, 4);
    return card.address + "  " + (known != vendorNames.end() ? std::string(known->name) + " (" + vendor + ")" : vendor) +
           ", device 0x" + toHex(card.deviceId, 4);
}

std::vector<CardRom> listCardRoms(const std::string& devicesFolder)
{
    std::vector<CardRom> cards;
    std::error_code ec;
    for (fs::directory_iterator it(devicesFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path device = it->path();
        const std::optional<unsigned> pciClass = readHexFile(device / "class");
        // Whatever has the name rom lists the card: reading it says what is wrong.
        if (!pciClass || (*pciClass >> 16) != displayControllerClass ||
            !fs::exists(fs::symlink_status(device / "rom", ec)))
            continue;
        CardRom card;
        card.address = device.filename().string();
        card.vendorId = static_cast<std::uint16_t>(readHexFile(device / "vendor").value_or(0));
        card.deviceId = static_cast<std::uint16_t>(readHexFile(device / "device").value_or(0));
        cards.push_back(card);
    }
    std::sort(cards.begin(), cards.end(), [](const CardRom& a, const CardRom& b) { return a.address < b.address; });
    return cards;
}

CardRead readCardRom(const std::string& address, const std::string& devicesFolder)
{
    CardRead result;
    const std::vector<CardRom> cards = listCardRoms(devicesFolder);
    // Only a listed name: the address becomes part of a path.
    if (std::none_of(cards.begin(), cards.end(), [&](const CardRom& c) { return c.address == address; })) {
        result.error = unknownCardText(address, cards);
        return result;
    }
    const std::string rom = (fs::path(devicesFolder) / address / "rom").string();
    const Fd romSwitch = openRomFile(rom, O_WRONLY);
    if (!romSwitch.valid()) {
        const int err = errno;
        result.error = err == EACCES || err == EPERM
                           ? "Reading the ROM of " + cardPlace(address) +
                                 " needs root: start the program as root (for example with sudo) to read it."
                           : "The ROM of " + cardPlace(address) + " cannot be switched on: " + openFailure(err) + ".";
        return result;
    }
    if (!writeSwitch(romSwitch.get(), romOn)) {
        result.error = "The ROM of " + cardPlace(address) + " cannot be switched on: " + errnoText(errno) + ".";
        writeSwitch(romSwitch.get(), romOff);
        return result;
    }
    std::optional<std::string> error;
    {
        const Fd reader = openRomFile(rom, O_RDONLY);
        error = reader.valid() ? readToEnd(reader.get(), result.bytes) : openFailure(errno);
    }
    // Off again whatever the read gave: the ROM stays on only while it is read.
    const bool off = writeSwitch(romSwitch.get(), romOff);
    if (!error && result.bytes.empty())
        error = "the card gave no bytes (its ROM may be hidden or empty)";
    if (error) {
        result.bytes.clear();
        result.error = "The ROM of " + cardPlace(address) + " could not be read: " + *error + ".";
        return result;
    }
    if (!off) {
        result.bytes.clear();
        result.error = "The ROM of " + cardPlace(address) + " was read but cannot be switched off again: " +
                       errnoText(errno) + ".";
    }
    return result;
}

std::string cardFileName(const std::string& address)
{
    std::string name = address;
    std::replace(name.begin(), name.end(), ':', '-');
    return "card-" + name + ".rom";
}

}  // namespace sorvane
