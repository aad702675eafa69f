#pragma once
// Every field the program knows, by position: which field a byte belongs to, and
// what a field holds, decoded as the editor shows it. The search names the field
// a hit lies in; comparing two images names the field of each changed range.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields/signon.h"
#include "image/bytestore.h"
#include "image/layout.h"

namespace sorvane {

enum class FieldKind {
    SizeByte,
    Text,
    SubId,
    DisplayTime,
    BootFlags,
    TvMode,
    PllSetting,
    Clock,
    TimingByte,
    SignOn,
    MessageColor,
    Voltage,
    Checksum,
};

struct KnownField {
    std::string_view name;
    Pos pos;
    Pos len;
    FieldKind kind;
    bool operator==(const KnownField&) const = default;
};

// In position order; no two overlap. The checksum byte is not here: it is the
// last byte of each image (checksumField).
inline constexpr std::array<KnownField, 23> knownFields{{
    {"size byte", sizeBytePos, 1, FieldKind::SizeByte},
    {"BIOS version", versionPos, versionLen, FieldKind::Text},
    {"BIOS date", datePos, dateLen, FieldKind::Text},
    {"sub vendor ID", vendorIdPos, subIdLen, FieldKind::SubId},
    {"sub system ID", subsysIdPos, subIdLen, FieldKind::SubId},
    {"display time", dispTimePos, 1, FieldKind::DisplayTime},
    {"boot flags", bootFlagsPos, 1, FieldKind::BootFlags},
    {"TV mode", tvModePos, 1, FieldKind::TvMode},
    {"memory clock PLL", memClockPos - pllOffset, pllLen, FieldKind::PllSetting},
    {"memory clock", memClockPos, clockLen, FieldKind::Clock},
    {"core clock PLL", coreClockPos - pllOffset, pllLen, FieldKind::PllSetting},
    {"core clock", coreClockPos, clockLen, FieldKind::Clock},
    {"timings", timingPos1, 1, FieldKind::TimingByte},
    {"timings", timingPos2, 1, FieldKind::TimingByte},
    {"timings", timingPos3, 1, FieldKind::TimingByte},
    {"timings", timingPos4, 1, FieldKind::TimingByte},
    {"timings", timingPos5, 1, FieldKind::TimingByte},
    {"timings", timingPos6, 1, FieldKind::TimingByte},
    {"timings", timingPos7, 1, FieldKind::TimingByte},
    // The text and the zero byte after it, which every write of the text clears.
    {"sign-on text", signonPos, signOnClearLen, FieldKind::SignOn},
    {"message color", msgColorPos, 1, FieldKind::MessageColor},
    {"product", productPos, productLen, FieldKind::Text},
    {"memory voltage", memVoltPos, memVoltLen, FieldKind::Voltage},
}};

// The checksum byte of an image of `length` bytes (its last byte).
KnownField checksumField(Pos length);

// The field a position belongs to in an image of `length` bytes; the last byte
// is the checksum byte whatever else lies there. A length below 1 leaves the
// checksum out.
std::optional<KnownField> fieldAt(Pos pos, Pos length);

// The fields the range [pos, pos + len) touches, in position order.
std::vector<KnownField> fieldsIn(Pos pos, Pos len, Pos length);

// The name with what it covers where that helps: "timings tRP/tRRD".
std::string fieldName(const KnownField& field);

// What the field holds, as the editor shows it ("300 Mhz", "Hynix", "0x18CA",
// a text in double quotes with one byte per character); none when the field does
// not lie wholly inside the image.
std::optional<std::string> describeField(const ByteStore& image, const KnownField& field);

}  // namespace sorvane
