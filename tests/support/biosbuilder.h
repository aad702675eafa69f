#pragma once
// Builds BIOS images for tests: a 64 KiB image with size byte 0x80, an XG40 (A1)
// device ID, version, date and product texts, both clocks, a Hynix voltage pattern
// and a valid checksum. A test then changes the few bytes it is about.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "image/bytestore.h"
#include "image/imageops.h"
#include "image/layout.h"

namespace sorvane::test {

using Bytes = std::vector<std::uint8_t>;

// The bytes with the last one set so that all of them sum to a multiple of 256.
// Worked out here rather than with the product's checksum function, so that a
// wrong rule there cannot hide behind images built with it.
inline Bytes checksummed(Bytes bytes)
{
    if (bytes.size() >= 2) {
        unsigned sum = 0;
        for (std::size_t p = 0; p + 1 < bytes.size(); ++p)
            sum += bytes[p];
        bytes.back() = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    }
    return bytes;
}

class BiosBuilder {
public:
    explicit BiosBuilder(std::size_t size = 65536) : bytes_(size, 0)
    {
        if (size > static_cast<std::size_t>(sizeBytePos))
            bytes_[sizeBytePos] = static_cast<std::uint8_t>(size / sizeUnit);
        // Text in the unused area so that sums and marks see more than zeros.
        for (std::size_t p = 2048; p < size; ++p)
            bytes_[p] = static_cast<std::uint8_t>(p * 7 + 3);
        text(versionPos, "1.00");
        text(datePos, "2006/05/17");
        text(productPos, "XGI Volari");
        at(vendorIdPos, {0xCA, 0x18, 0x40, 0x00});
        at(memClockPos - pllOffset, {0x3F, 0x02, 0x00, 0x31, 0x01});  // 305 MHz
        at(coreClockPos - pllOffset, {0x7C, 0x08, 0x00, 0xC8, 0x00}); // 200 MHz
        at(memVoltPos, {0x02, 0x82, 0x02, 0x82});
        fixChecksum();
    }

    BiosBuilder& at(std::size_t pos, std::initializer_list<std::uint8_t> data)
    {
        for (std::uint8_t b : data)
            if (pos < bytes_.size())
                bytes_[pos++] = b;
        return *this;
    }
    template <std::size_t N>
    BiosBuilder& at(std::size_t pos, const std::array<std::uint8_t, N>& data)
    {
        for (std::uint8_t v : data)
            if (pos < bytes_.size())
                bytes_[pos++] = v;
        return *this;
    }
    BiosBuilder& text(std::size_t pos, std::string_view s)
    {
        for (char c : s)
            if (pos < bytes_.size())
                bytes_[pos++] = static_cast<std::uint8_t>(c);
        return *this;
    }
    // What a PC's firmware looks for before it runs the image: 55 AA, and at the
    // pointer at 0x18 a PCI data structure for an XGI XG40 display controller,
    // x86 code, as long as the image, the last image of the ROM. The checksum is
    // made right again.
    BiosBuilder& romHeader(std::size_t pciPos = 0x100)
    {
        at(0, {0x55, 0xAA});
        at(0x18, {static_cast<std::uint8_t>(pciPos & 0xFF), static_cast<std::uint8_t>(pciPos >> 8)});
        const auto units = static_cast<std::uint16_t>(bytes_.size() / sizeUnit);
        text(pciPos, "PCIR");
        at(pciPos + 4, {0xCA, 0x18, 0x40, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x03,
                        static_cast<std::uint8_t>(units & 0xFF), static_cast<std::uint8_t>(units >> 8), 0x00, 0x00,
                        0x00, 0x80, 0x00, 0x00});
        return fixChecksum();
    }
    BiosBuilder& sizeByte(std::uint8_t v)
    {
        bytes_.at(sizeBytePos) = v;
        return *this;
    }
    // Makes the bytes sum to a multiple of 256 again (see checksummed).
    BiosBuilder& fixChecksum()
    {
        bytes_ = checksummed(std::move(bytes_));
        return *this;
    }

    Bytes bytes() const { return bytes_; }
    // The bytes with the checksum made right for them.
    Bytes balanced() const
    {
        BiosBuilder copy(*this);
        return copy.fixChecksum().bytes();
    }
    ByteStore store() const
    {
        ByteStore s;
        s.assign(bytes_);
        return s;
    }

private:
    Bytes bytes_;
};

inline Bytes slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void spit(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("sorvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    // Names of everything in the folder, to see that no stray file was left.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace sorvane::test
