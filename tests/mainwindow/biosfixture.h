/*
 * Zero-filled test images with a ROM header are built here by chaining put and text writes and
 * then calling balanced, which stores calcChecksum of the whole image in its last byte. Any write
 * made after balanced leaves that byte stale, so balanced must come last.
 */
#pragma once
// Builds small, made-up BIOS images for tests: never a real vendor image.

#include <cstdint>
#include <string_view>
#include <vector>

#include "image/imageops.h"
#include "image/layout.h"

namespace sorvane::testing {

struct BiosFixture {
    std::vector<std::uint8_t> bytes;

    explicit BiosFixture(std::size_t size = 65536) : bytes(size, 0)
    {
        // Byte 2 holds the size in 512-byte blocks: the default 65536 gives 128. Images of two
        // bytes or fewer get no header.
        if (size > 2)
            bytes[0] = 0x55, bytes[1] = 0xAA, bytes[2] = static_cast<std::uint8_t>(size / 512);
    }

    BiosFixture& put(Pos pos, std::initializer_list<std::uint8_t> values)
    {
        // pos advances once per byte, and at() throws std::out_of_range rather than growing the
        // image.
        for (std::uint8_t v : values)
            bytes.at(static_cast<std::size_t>(pos++)) = v;
        return *this;
    }
    BiosFixture& text(Pos pos, std::string_view t)
    {
        for (char c : t)
            bytes.at(static_cast<std::size_t>(pos++)) = static_cast<std::uint8_t>(c);
        return *this;
    }
    // A typical XG40 image: texts, device id, clocks, timings, voltage, right checksum.
    static BiosFixture typical()
    {
        BiosFixture f;
        f.text(versionPos, "1.02.07")
            .text(datePos, "2005/03/14 10:22:01")
            .text(productPos, "Test card 256MB")
            .put(vendorIdPos, {0xCA, 0x18, 0x40, 0x00})
            .put(memClockPos - 3, {0x7C, 0x08, 0x11, 0xFA, 0x00})
            .put(coreClockPos - 3, {0x7C, 0x08, 0x22, 0x2C, 0x01})
            .put(timingPos1, {0x5A})
            .put(timingPos3, {0x40})
            .put(memVoltPos, {0x02, 0x82, 0x02, 0x82});
        return f.balanced();
    }
    BiosFixture& balanced()
    {
        bytes.back() = calcChecksum(std::span<const std::uint8_t>(bytes));
        return *this;
    }
};

}  // namespace sorvane::testing
