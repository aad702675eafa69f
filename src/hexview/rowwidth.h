#pragma once
// How many bytes fit on one row of the hex view for a given control width.
// Pure arithmetic, no Qt: the hex window and its tests share it.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace sorvane {

inline constexpr int minBytesPerRow = 1;
inline constexpr int maxBytesPerRow = 256;

// The width the row-width rule sets aside for the offset gutter, and the width
// it counts for each byte (two hex digits, a gap and the character).
inline constexpr int rowRuleGutter = 70;
inline constexpr int rowRuleByteWidth = 40;

// (width - 70) / 40 rounded to the nearest whole number, halves to the even
// neighbour. Exact integer arithmetic, so 90 gives 0 and 130 gives 2.
// The result may lie outside 1..256; checkBytesPerRow says whether it may be used.
constexpr int bytesPerRowForWidth(int width)
{
    const long long num = static_cast<long long>(width) - rowRuleGutter;
    const long long den = rowRuleByteWidth;
    long long q = num / den;
    long long r = num % den;
    if (r < 0) {  // floor division for narrow widths
        --q;
        r += den;
    }
    if (2 * r > den || (2 * r == den && q % 2 != 0))
        ++q;
    return static_cast<int>(q);
}

// The row widths the user can choose: Auto (the width rule above) or a fixed count.
inline constexpr int autoBytesPerRow = 0;
inline constexpr std::array<int, 4> bytesPerRowChoices{autoBytesPerRow, 8, 16, 32};

// A stored choice that is not one of them (a settings file edited by hand) is Auto.
constexpr int bytesPerRowChoice(int stored)
{
    return std::find(bytesPerRowChoices.begin(), bytesPerRowChoices.end(), stored) != bytesPerRowChoices.end()
               ? stored
               : autoBytesPerRow;
}

// The row width a choice gives the control at this width.
constexpr int bytesPerRowFor(int choice, int width)
{
    return choice == autoBytesPerRow ? bytesPerRowForWidth(width) : choice;
}

// Throws std::out_of_range with a message for the user when n cannot be a row width.
inline void checkBytesPerRow(int n)
{
    if (n < minBytesPerRow || n > maxBytesPerRow)
        throw std::out_of_range("Bytes per row must lie between " + std::to_string(minBytesPerRow) + " and " +
                                std::to_string(maxBytesPerRow) + ", not " + std::to_string(n) + ".");
}

}  // namespace sorvane
