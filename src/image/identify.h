#pragma once
// What an image is (texts and device) and whether it looks intact (size, checksum).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/bytestore.h"

namespace sorvane {

struct DeviceId {
    std::string_view hex;   // bytes 74..77 as hex text
    std::string_view name;  // the device list item
};

inline constexpr std::array<DeviceId, 3> deviceIds{{
    {"CA182000", "XG20"},
    {"10394003", "XG40 (A0)"},
    {"CA184000", "XG40 (A1 and later)"},
}};

// A text field up to its first zero byte; nullopt when the field is not wholly inside.
std::optional<std::string> fieldText(const ByteStore& image, Pos pos, Pos len);

struct BasicInfo {
    std::optional<std::string> version;
    std::optional<std::string> date;
    std::optional<std::string> product;
    std::optional<int> device;  // index into deviceIds
};

BasicInfo identify(const ByteStore& image);

// What the integrity light shows: not checked yet (no image), good, a wrong
// checksum, a wrong size.
enum class IntegrityState { Unchecked, Good, ChecksumError, SizeError };

struct IntegrityFigures {
    std::optional<std::int64_t> projectedSize;  // size byte x 512; none without a size byte
    std::int64_t actualSize = 0;                // the working image's length
    std::optional<int> calculatedChecksum;      // none for an empty image
    std::optional<int> actualChecksum;          // the reference's byte at byteCount - 1
    bool sizeOk() const { return projectedSize && *projectedSize == actualSize; }
    bool checksumOk() const { return actualChecksum && calculatedChecksum && *actualChecksum == *calculatedChecksum; }
};

// The figures of the image as it stands: its own size byte and checksum byte.
// What the window shows, so the light and the figures follow every edit; cheap,
// since the store keeps its sum up to date.
IntegrityFigures integrityFigures(const ByteStore& image);
// The same with the size byte and the checksum byte taken from other bytes.
IntegrityFigures integrityFigures(const ByteStore& image, std::span<const std::uint8_t> reference);

// Green when both checks hold, yellow when only the checksum is wrong, red
// whenever the size is wrong.
IntegrityState integrityState(const IntegrityFigures& figures);

}  // namespace sorvane
