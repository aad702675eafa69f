#pragma once
// The boot settings: two switches in the boot flags byte, the colour of the boot
// message, how long it stays on the screen, and the TV standard. Each is one byte.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/bytestore.h"
#include "image/layout.h"

namespace sorvane {

// ---- boot flags ----------------------------------------------------------------

// The two switches of the boot flags byte; its other six bits mean nothing to us
// and are never changed.
enum class BootFlag { BootMessages, SoftTv };

inline constexpr int bootMessagesBit = 5;  // 0x20: the boot messages are displayed
inline constexpr int softTvBit = 1;        // 0x02: soft setting for TV

int bootFlagBit(BootFlag flag);
// The byte with the flag's bit set or cleared, the other bits as they were.
std::uint8_t withBootFlag(std::uint8_t flags, BootFlag flag, bool on);

// Whether the flag is on; none when the boot flags byte lies outside the image.
std::optional<bool> readBootFlag(const ByteStore& image, BootFlag flag);
// Reads the byte afresh and stores it with only the flag's bit changed, so the
// two switches never overwrite each other. Throws when the byte lies outside.
void writeBootFlag(ByteStore& image, BootFlag flag, bool on);

// ---- message colour ------------------------------------------------------------

struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// The colours offered; item i stands for the stored colour number i + 1.
inline constexpr std::array<std::string_view, 15> messageColorNames{
    "Blue", "Green", "Cyan", "Red", "Magenta", "Brown", "White", "Grey",
    "Blue intensified", "Green intensified", "Cyan intensified", "Red intensified",
    "Magenta intensified", "Brown intensified", "White intensified",
};

// The colour the sign-on text is shown in, per stored colour number minus 1. The
// 16th entry has no item in the list: it serves only the stored number 16.
inline constexpr std::array<Rgb, 16> msgColors{{
    {0, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 0, 0},
    {128, 0, 128}, {128, 128, 0}, {192, 192, 192}, {128, 128, 128},
    {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0},
    {255, 0, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255},
}};

// The stored colour number; none when its byte lies outside the image.
std::optional<int> readMessageColor(const ByteStore& image);
// What a stored colour number shows: the list index (15, no item, for the number
// 16) and the text colour. None for 0 and for numbers above 16: nothing changes.
struct MessageColorShown {
    int listIndex;
    Rgb color;
};
std::optional<MessageColorShown> messageColorShown(int stored);
// The list item a stored colour number selects; none for a number no item stands
// for (0, 16 and above).
std::optional<std::string_view> messageColorItem(int stored);
// Stores the colour number of list item `index` (0..14), that is index + 1.
void writeMessageColor(ByteStore& image, int index);

// ---- display time ----------------------------------------------------------------

// Tenths of a second, 0 to 60: one list item per value.
inline constexpr int displayTimeItemCount = 61;

// "0 secs", "0.1 secs", ... "6 secs": whole seconds without a separator, the
// rest with one digit after `decimalSeparator` (UTF-8).
std::string displayTimeText(int tenths, std::string_view decimalSeparator);
// The stored value; none when its byte lies outside the image. Values above 60
// are returned as they are: no item stands for them.
std::optional<int> readDisplayTime(const ByteStore& image);
void writeDisplayTime(ByteStore& image, int tenths);

// ---- TV mode ---------------------------------------------------------------------

struct TvMode {
    std::string_view name;  // the list item
    std::uint8_t code;      // the byte stored
};

inline constexpr std::array<TvMode, 4> tvModes{{
    {"NTSC", 0},
    {"PAL", 1},
    {"PAL-M", 5},
    {"PAL-N", 9},
}};

// The stored code; none when its byte lies outside the image.
std::optional<int> readTvMode(const ByteStore& image);
// The list index of a stored code; none for a code no item stands for.
std::optional<int> tvModeIndex(int code);
// Stores the code of list item `index` (0..3).
void writeTvMode(ByteStore& image, int index);

}  // namespace sorvane
