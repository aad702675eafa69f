#pragma once
// Reading the video BIOS straight from a graphics card, through Linux's sysfs:
// the PCI display controllers that expose their ROM, and the ROM of one of them
// read whole.

#include <cstdint>
#include <string>
#include <vector>

#include "image/imagebytes.h"

namespace sorvane {

// Where Linux lists the PCI devices, one folder each, named by its address.
inline constexpr const char* pciDevicesFolder = "/sys/bus/pci/devices";

inline constexpr const char* noCardText =
    "No graphics card with a ROM was found: none of the PCI devices in /sys/bus/pci/devices is a display "
    "controller with a rom file.";

struct CardRom {
    std::string address;  // "0000:01:00.0": domain, bus, device and function
    std::uint16_t vendorId = 0;
    std::uint16_t deviceId = 0;
};

// One line for a list to pick from: the address, the vendor (by name where known)
// and the device.
std::string cardText(const CardRom& card);

// The display controllers (PCI class 03) in devicesFolder that have a rom file, in
// the order of their addresses. None where the folder is missing (not Linux).
// Tests pass a made-up folder; the programs use the system's.
std::vector<CardRom> listCardRoms(const std::string& devicesFolder = pciDevicesFolder);

struct CardRead {
    ImageBytes bytes;
    std::string error;  // empty when the whole ROM was read
    bool ok() const { return error.empty(); }
};

// Turns the card's ROM on for reading ("1" to its rom file, as `echo 1 > rom`),
// reads it to its end and turns it off again ("0"), also when the read failed.
// Only an address listCardRoms gives is read, and its rom file only where it is a
// plain file (as the kernel's is): a symbolic link there is not followed and a
// FIFO not waited on. Without root the rom file cannot be switched on: the error
// says so.
CardRead readCardRom(const std::string& address, const std::string& devicesFolder = pciDevicesFolder);

// A name to offer when the image read from a card is first saved.
std::string cardFileName(const std::string& address);

}  // namespace sorvane
