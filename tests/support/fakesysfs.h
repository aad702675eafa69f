#pragma once
// A made-up /sys/bus/pci/devices in a test folder: one folder per device, named by
// its address, with the kernel's class, vendor and device files and, where the
// device has one, a rom file. A plain file stands for the kernel's rom file: what
// the reader writes to switch the ROM on and off lands in its first bytes, so a
// test sees the order of the switches in what was read and what is left.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/biosbuilder.h"

namespace sorvane::test {

struct FakePciDevice {
    std::string address;   // "0000:01:00.0"
    std::string pciClass;  // as the kernel writes it: "0x030000"
    std::string vendor;    // "0x18ca"
    std::string device;    // "0x0040"
    std::optional<Bytes> rom;
};

inline std::filesystem::path addPciDevice(const std::filesystem::path& devicesFolder, const FakePciDevice& d)
{
    const std::filesystem::path folder = devicesFolder / d.address;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "class") << d.pciClass << "\n";
    std::ofstream(folder / "vendor") << d.vendor << "\n";
    std::ofstream(folder / "device") << d.device << "\n";
    if (d.rom) {
        spit(folder / "rom", *d.rom);
        std::filesystem::permissions(folder / "rom", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write);
    }
    return folder;
}

// The ROM as the reader gets it from a plain file: switched on ("1" and a line
// break) before it was read.
inline Bytes readWhileOn(Bytes rom)
{
    rom.at(0) = '1';
    rom.at(1) = '\n';
    return rom;
}

// The rom file once the reader is done: switched off again.
inline Bytes leftOff(Bytes rom)
{
    rom.at(0) = '0';
    rom.at(1) = '\n';
    return rom;
}

}  // namespace sorvane::test
