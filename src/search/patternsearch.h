#pragma once
// Finding every occurrence of a byte pattern in the image, and the pattern
// itself from what the user typed: hex digits, text, or a decimal integer that
// is searched for as its bytes, low byte first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/layout.h"

namespace sorvane {

// How the typed pattern is read. The list shows "HEX", "ASCII" and "INTEGER".
enum class SearchMode { Hex, Ascii, Integer };

// Whether a search tells an upper-case ASCII letter from its lower-case one.
// Only the 26 letters A to Z fold; every other byte is matched as it is.
enum class LetterCase { Match, Ignore };

// Every character is a decimal digit 0 to 9 (the empty text too).
bool isDecimal(std::string_view text);

// The largest number an integer search takes.
inline constexpr std::uint32_t largestSearchInteger = 2147483647;

// A number's bytes, low byte first, as few as it needs: 1 byte up to 255,
// 2 up to 65535, 3 up to 16777215, 4 above.
std::vector<std::uint8_t> integerPattern(std::uint32_t value);

// Entry c: the index of the last occurrence of byte c in the pattern, -1 if none.
std::array<std::int32_t, 256> buildLastOccurrence(std::span<const std::uint8_t> pattern);

// The most hits the results list holds: 256 MiB of zeros searched for 00 has
// 268 million, more than the memory of a list of them allows.
inline constexpr std::size_t maxListedHits = 10'000'000;

// The hits of a search, the pattern's length first, as findAll gives them.
struct SearchHits {
    std::vector<Pos> hitPositions;
    bool cut = false;  // the image holds more hits than were asked for
};

// The pattern's length, then the start of every hit in increasing order. Hits
// never overlap: after a hit the next one is looked for right after it, so four
// 00 bytes searched for 00 00 give 0 and 2. An empty pattern, or one longer
// than the image, gives no hits. The image is only read.
std::vector<Pos> findAll(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern,
                         LetterCase letterCase = LetterCase::Match);
// The same, but only the first maxHits hits; `cut` tells whether there are more.
SearchHits findHits(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern, std::size_t maxHits,
                    LetterCase letterCase = LetterCase::Match);

// How many hits findHits gives, without keeping them.
std::size_t countHits(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern, std::size_t maxHits,
                      LetterCase letterCase = LetterCase::Match);

// The memory one listed hit takes: its place in the hits found, in the results
// list and in the hex window's marks, with the room a list keeps to grow.
inline constexpr std::size_t listedHitBytes = 24;

// Whether `window` holds the pattern, compared as findHits compares (the window
// is as long as the pattern, or it does not hold it). The results list asks this
// of each hit it shows, to tell hits that edits have since changed.
bool matchesPattern(std::span<const std::uint8_t> window, std::span<const std::uint8_t> pattern,
                    LetterCase letterCase);

// What a search makes of the typed text.
struct SearchPattern {
    std::vector<std::uint8_t> bytes;  // empty: there is nothing to search for
    std::string shownText;            // the text as the pattern edit shows it afterwards
    std::string error;                // not empty: tell the user and change nothing
    LetterCase letterCase = LetterCase::Match;  // how findHits compares the bytes
};

// `text` is UTF-8. HEX: hex digits in either case, an odd count gets a leading 0
// and the text is shown in upper case ("abc" becomes "0ABC", the bytes 0A BC).
// Spaces count for nothing ("55 aa" is 55 AA; "5 5a" is 05 5A); a text with
// spaces is shown as its bytes with one space between them ("55 AA", "05 5A").
// Any other character that is not a hex digit, a tab too, makes the text invalid.
// ASCII: one byte per character, code = byte value; a character above 255 has no
// byte and is reported; `letterCase` says whether its letters match either case
// (for HEX and INTEGER bytes are always matched as they are). INTEGER: digits
// only, 0 to 2147483647, as integerPattern.
SearchPattern makeSearchPattern(SearchMode mode, std::string_view text, LetterCase letterCase = LetterCase::Match);

}  // namespace sorvane
