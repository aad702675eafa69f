#pragma once
// What the bytes at a position mean as numbers: the value inspector beside the
// hex view shows these texts. No Qt: the hex window only lays them out.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/bytestore.h"
#include "image/layout.h"

namespace sorvane {

enum class ByteOrder { Little, Big };

// One row of the inspector: `width` bytes from the caret read in `order`, shown
// as an unsigned and a signed whole number.
struct NumberReading {
    std::string_view name;
    int width;
    ByteOrder order;
};

inline constexpr std::array<NumberReading, 5> numberReadings{{
    {"8-bit", 1, ByteOrder::Little},
    {"16-bit LE", 2, ByteOrder::Little},
    {"16-bit BE", 2, ByteOrder::Big},
    {"32-bit LE", 4, ByteOrder::Little},
    {"32-bit BE", 4, ByteOrder::Big},
}};

// The text shown where the bytes from the caret to the image's end are too few.
inline constexpr std::string_view tooFewBytes = "-";

struct NumberTexts {
    std::string unsignedText;
    std::string signedText;
    bool operator==(const NumberTexts&) const = default;
};

// `bytes` are those from the caret on (as many as the image holds, any number);
// the reading uses the first `width` of them.
NumberTexts readNumber(std::span<const std::uint8_t> bytes, const NumberReading& reading);
// The first byte as eight binary digits, highest bit first.
std::string readBits(std::span<const std::uint8_t> bytes);

// Everything the inspector shows for the caret at `pos`.
struct Inspection {
    std::array<NumberTexts, numberReadings.size()> numbers;
    std::string bits;
    // The clock as the pages show it ("300 Mhz") when pos lies in a clock field
    // the image holds whole; empty elsewhere.
    std::string clock;
    bool operator==(const Inspection&) const = default;
};

// At or past the image's end (the append position of insert mode, an empty
// image) every reading is tooFewBytes and there is no clock.
Inspection inspect(const ByteStore& image, Pos pos);

}  // namespace sorvane
