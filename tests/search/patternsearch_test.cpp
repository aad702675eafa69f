// The search core: the pattern made of what was typed, and the hits found.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "search/patternsearch.h"

using namespace sorvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

// `bytes` is what the search looks for. `shown` is the text put back in the input box. `error` is
// empty exactly when the typed text was accepted.
struct PatternCase {
    const char* name;
    SearchMode mode;
    std::string typed;  // UTF-8
    Bytes bytes;
    std::string shown;
    std::string error;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

// The error texts are compared exactly, wording and punctuation included.
const std::string notHex = "Error: Not valid HEX String for searching.";
const std::string notDecimal = "Error: Not valid INTEGER String for searching.";
const std::string tooLarge = "Error: Not an Integer value!";

class MakeSearchPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(MakeSearchPattern, BuildsThePatternOrSaysWhyNot)
{
    const PatternCase& c = GetParam();
    const SearchPattern made = makeSearchPattern(c.mode, c.typed);
    EXPECT_EQ(made.bytes, c.bytes);
    EXPECT_EQ(made.shownText, c.shown);
    EXPECT_EQ(made.error, c.error);
}

// Thirty digits is more than even a 64-bit unsigned value can hold, so this input cannot pass by
// wrapping around to a small value.
const std::string thirtyDigits = "123456789012345678901234567890";

// Spaces are dropped before the digits are paired, so " 5 5aa  " holds four digits and becomes 55
// AA. An odd count gets a single leading 0: "5 5a" has three digits, giving 05 5A. Input typed
// with spaces is shown again as bytes separated by single spaces. Only the ASCII space separates
// bytes. Rejected input is shown again exactly as typed.
INSTANTIATE_TEST_SUITE_P(
    Hex, MakeSearchPattern,
    ::testing::Values(PatternCase{"upper-cased", SearchMode::Hex, "55aa", {0x55, 0xAA}, "55AA", ""},
                      PatternCase{"odd count gets a leading 0", SearchMode::Hex, "abc", {0x0A, 0xBC}, "0ABC", ""},
                      PatternCase{"one digit", SearchMode::Hex, "7", {0x07}, "07", ""},
                      PatternCase{"empty", SearchMode::Hex, "", {}, "", notHex},
                      PatternCase{"not a hex digit", SearchMode::Hex, "5g", {}, "5g", notHex},
                      PatternCase{"spaces between bytes", SearchMode::Hex, "55 aa 00", {0x55, 0xAA, 0x00}, "55 AA 00", ""},
                      PatternCase{"spaces anywhere", SearchMode::Hex, " 5 5aa  ", {0x55, 0xAA}, "55 AA", ""},
                      PatternCase{"spaces, odd count", SearchMode::Hex, "5 5a", {0x05, 0x5A}, "05 5A", ""},
                      PatternCase{"only spaces", SearchMode::Hex, "   ", {}, "   ", notHex},
                      PatternCase{"a tab is not a space", SearchMode::Hex, "55\tAA", {}, "55\tAA", notHex},
                      PatternCase{"no-break space is not a space", SearchMode::Hex, "55\xC2\xA0" "AA", {},
                                  "55\xC2\xA0" "AA", notHex},
                      PatternCase{"non-ASCII digit", SearchMode::Hex, "\xEF\xBC\x91", {}, "\xEF\xBC\x91", notHex}),
    [](const auto& info) { return std::to_string(info.index); });

// A number becomes little-endian bytes, as few as it needs. For example, 300 = 0x012C gives 2C 01,
// and 65536 gives 00 00 01. The largest accepted value is 2147483647. Anything above it is
// tooLarge, including 4294967296, which would be 0 in 32 bits. Leading zeros do not add bytes, so
// 29 zeros followed by 9 give the single byte 09. A sign or hex letters make the input notDecimal.
INSTANTIATE_TEST_SUITE_P(
    Integer, MakeSearchPattern,
    ::testing::Values(PatternCase{"0", SearchMode::Integer, "0", {0x00}, "0", ""},
                      PatternCase{"255", SearchMode::Integer, "255", {0xFF}, "255", ""},
                      PatternCase{"256", SearchMode::Integer, "256", {0x00, 0x01}, "256", ""},
                      PatternCase{"300", SearchMode::Integer, "300", {0x2C, 0x01}, "300", ""},
                      PatternCase{"65535", SearchMode::Integer, "65535", {0xFF, 0xFF}, "65535", ""},
                      PatternCase{"65536", SearchMode::Integer, "65536", {0x00, 0x00, 0x01}, "65536", ""},
                      PatternCase{"16777216", SearchMode::Integer, "16777216", {0x00, 0x00, 0x00, 0x01}, "16777216", ""},
                      PatternCase{"largest", SearchMode::Integer, "2147483647", {0xFF, 0xFF, 0xFF, 0x7F}, "2147483647", ""},
                      PatternCase{"leading zeros", SearchMode::Integer, "007", {0x07}, "007", ""},
                      PatternCase{"30 digits of leading zeros", SearchMode::Integer, std::string(29, '0') + "9", {0x09},
                                  std::string(29, '0') + "9", ""},
                      PatternCase{"one past the largest", SearchMode::Integer, "2147483648", {}, "2147483648", tooLarge},
                      PatternCase{"largest unsigned", SearchMode::Integer, "4294967295", {}, "4294967295", tooLarge},
                      PatternCase{"wraps to 0 in 32 bits", SearchMode::Integer, "4294967296", {}, "4294967296", tooLarge},
                      PatternCase{"30 digits", SearchMode::Integer, thirtyDigits, {}, thirtyDigits, tooLarge},
                      PatternCase{"empty", SearchMode::Integer, "", {}, "", notDecimal},
                      PatternCase{"sign", SearchMode::Integer, "-5", {}, "-5", notDecimal},
                      PatternCase{"hex digits", SearchMode::Integer, "1F", {}, "1F", notDecimal}),
    [](const auto& info) { return std::to_string(info.index); });

// Each UTF-8 character becomes one byte, so the Latin-1 letter in the second case becomes E9.
// Empty text is no error but gives no bytes. A character with no one-byte code is quoted in the
// error. Broken UTF-8 gives the error without a quote.
INSTANTIATE_TEST_SUITE_P(
    Ascii, MakeSearchPattern,
    ::testing::Values(PatternCase{"as typed", SearchMode::Ascii, "Ab c", {0x41, 0x62, 0x20, 0x63}, "Ab c", ""},
                      PatternCase{"Latin-1 letter", SearchMode::Ascii, "\xC3\xA9!", {0xE9, 0x21}, "\xC3\xA9!", ""},
                      PatternCase{"empty: nothing to do", SearchMode::Ascii, "", {}, "", ""},
                      PatternCase{"no one-byte code", SearchMode::Ascii, "a\xE2\x82\xAC", {}, "a\xE2\x82\xAC",
                                  "Error: Not valid ASCII String for searching. \"\xE2\x82\xAC\" has no one-byte code."},
                      PatternCase{"broken UTF-8", SearchMode::Ascii, "a\xC3", {}, "a\xC3",
                                  "Error: Not valid ASCII String for searching."}),
    [](const auto& info) { return std::to_string(info.index); });

// `hitPositions` starts with the pattern length, followed by the start of each hit in ascending
// order.
struct FindCase {
    const char* name;
    Bytes image;
    Bytes pattern;
    std::vector<Pos> hitPositions;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindAll : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindAll, GivesThePatternLengthThenTheHits)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(findAll(c.image, c.pattern), c.hitPositions);
}

// Hits never overlap: in {0, 0, 0, 0} the pattern {0, 0} is found at 0 and 2, not at 1, because
// the scan resumes after a hit. A pattern longer than the image, or an empty image, gives only the
// length. An empty pattern gives {0} with no hits. The third case needs the skip after the
// mismatch at 0 to still land exactly on the hit at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindAll,
    ::testing::Values(
        FindCase{"hits never overlap", {0, 0, 0, 0}, {0, 0}, {2, 0, 2}},
        FindCase{"odd run leaves the last byte", {0, 0, 0, 0, 0}, {0, 0}, {2, 0, 2}},
        FindCase{"skip by the byte after the window", {0x41, 0x42, 0x43, 0x41, 0x42, 0x44}, {0x41, 0x42, 0x44}, {3, 3}},
        FindCase{"at the very end", {1, 2, 3, 4, 5, 6}, {5, 6}, {2, 4}},
        FindCase{"the whole image", {1, 2, 3}, {1, 2, 3}, {3, 0}},
        FindCase{"longer than the image", {1, 2, 3}, {1, 2, 3, 4}, {4}},
        FindCase{"empty image", {}, {7}, {1}},
        FindCase{"case matters", {'a', 'b', 'c', 'A', 'B', 'C'}, {'A', 'B', 'C'}, {3, 3}},
        FindCase{"no hit", {'a', 'b', 'c'}, {'A', 'B', 'C'}, {3}},
        FindCase{"one byte, every one", {9, 9, 9}, {9}, {1, 0, 1, 2}},
        FindCase{"one byte at both ends", {9, 1, 2, 9}, {9}, {1, 0, 3}},
        FindCase{"a 16-bit number twice", {0, 0, 0x2C, 0x01, 0, 0x2C, 0x01}, {0x2C, 0x01}, {2, 2, 5}},
        FindCase{"empty pattern", {1, 2}, {}, {0}}),
    [](const auto& info) { return std::to_string(info.index); });

// `maxHits` caps how many positions follow the length. `cut` is true only when the image holds a
// further hit beyond the cap. So "no hit, no room" is not cut, and neither is "pattern, exactly as
// many", whose trailing 1 is no hit.
struct CapCase {
    const char* name;
    Bytes image;
    Bytes pattern;
    std::size_t maxHits;
    std::vector<Pos> hitPositions;
    bool cut;
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class FindHits : public ::testing::TestWithParam<CapCase> {};

TEST_P(FindHits, StopsAtTheCapAndTellsWhetherThereAreMore)
{
    const CapCase& c = GetParam();
    const SearchHits found = findHits(c.image, c.pattern, c.maxHits);
    EXPECT_EQ(found.hitPositions, c.hitPositions);
    EXPECT_EQ(found.cut, c.cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindHits,
    ::testing::Values(CapCase{"one byte, cut", {9, 9, 9}, {9}, 2, {1, 0, 1}, true},
                      CapCase{"one byte, exactly as many", {9, 9, 9}, {9}, 3, {1, 0, 1, 2}, false},
                      CapCase{"one byte, room to spare", {9, 1, 9}, {9}, 3, {1, 0, 2}, false},
                      CapCase{"pattern, cut", {1, 2, 1, 2, 1, 2}, {1, 2}, 2, {2, 0, 2}, true},
                      CapCase{"pattern, exactly as many", {1, 2, 1, 2, 1}, {1, 2}, 2, {2, 0, 2}, false},
                      CapCase{"no room at all", {9}, {9}, 0, {1}, true},
                      CapCase{"no hit, no room", {1}, {9}, 0, {1}, false}),
    [](const auto& info) { return std::to_string(info.index); });

// The plain left-to-right scan the search must agree with, bytes compared by `same`.
template <typename Same>
std::vector<Pos> plainScan(const Bytes& image, const Bytes& pattern, Same same)
{
    // Starts with the pattern length, the same layout findAll returns.
    std::vector<Pos> hits{static_cast<Pos>(pattern.size())};
    // After a hit the scan jumps past the whole hit, and after a miss it moves one byte. This
    // gives the non-overlapping, leftmost-first hits.
    for (std::size_t a = 0; a + pattern.size() <= image.size();) {
        if (std::equal(pattern.begin(), pattern.end(), image.begin() + static_cast<std::ptrdiff_t>(a), same)) {
            hits.push_back(static_cast<Pos>(a));
            a += pattern.size();
        } else {
            ++a;
        }
    }
    return hits;
}

// Random images and patterns of a few byte values from `alphabet`, where near
// misses and runs are common. Images reach past two blocks of 64 bytes, which
// the one-byte searches step over whole.
template <typename Check>
void forRandomCases(const Bytes& alphabet, Check check)
{
    // The fixed seed makes a failing round repeat exactly.
    std::mt19937 random(20240917);
    for (int round = 0; round < 20000; ++round) {
        // Uses only the first 1 to all alphabet values in a round. Rounds with few values give
        // long runs and many near misses.
        const std::size_t letters = 1 + random() % alphabet.size();
        // Images are 0 to 159 bytes long, and patterns 1 to 5, so the pattern is never empty here.
        Bytes image(random() % 160);
        for (auto& b : image)
            b = alphabet[random() % letters];
        Bytes pattern(1 + random() % 5);
        for (auto& b : pattern)
            b = alphabet[random() % letters];
        check(image, pattern, round);
    }
}

// Every hit the plain left-to-right scan finds, and no other.
TEST(FindAll, AgreesWithThePlainScan)
{
    forRandomCases({0, 1, 2}, [](const Bytes& image, const Bytes& pattern, int round) {
        ASSERT_EQ(findAll(image, pattern), plainScan(image, pattern, std::equal_to<>())) << "round " << round;
    });
}

// The same with letters that match either case: every letter, and the bytes
// that sit 32 away from a letter without being one.
TEST(FindAll, IgnoringLetterCaseAgreesWithThePlainScan)
{
    // Maps only 'A' to 'Z' onto their lower-case letters. '@' and '`', and 0xC1 and 0xE1, are also
    // 32 apart but must still differ, which is why the alphabet includes them.
    const auto fold = [](std::uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b + 32) : b; };
    const auto sameLetter = [fold](std::uint8_t a, std::uint8_t b) { return fold(a) == fold(b); };
    forRandomCases({'a', 'A', 'z', 'Z', '@', '`', 0xC1, 0xE1}, [&](const Bytes& image, const Bytes& pattern, int round) {
        ASSERT_EQ(findAll(image, pattern, LetterCase::Ignore), plainScan(image, pattern, sameLetter))
            << "round " << round;
    });
}

TEST(FindAll, IgnoringLetterCaseFoldsOnlyTheAsciiLetters)
{
    const Bytes image{'X', 'G', 'I', 0, 'x', 'g', 'i', 0, 'X', 'g', 'I', 0, 0xC9, 0xE9, '[', '{'};
    // Ignoring case, "xGi" matches "XGI" at 0, "xgi" at 4 and "XgI" at 8. Matching case, it
    // matches none of them.
    EXPECT_EQ(findAll(image, Bytes{'x', 'G', 'i'}, LetterCase::Ignore), (std::vector<Pos>{3, 0, 4, 8}));
    EXPECT_EQ(findAll(image, Bytes{'x', 'G', 'i'}, LetterCase::Match), (std::vector<Pos>{3}));
    EXPECT_EQ(findAll(image, Bytes{'g'}, LetterCase::Ignore), (std::vector<Pos>{1, 1, 5, 9}));
    // Latin-1 letters and the brackets 32 apart are not letters that fold.
    EXPECT_EQ(findAll(image, Bytes{0xE9}, LetterCase::Ignore), (std::vector<Pos>{1, 13}));
    // '[' matches only itself at 14, not '{' at 15.
    EXPECT_EQ(findAll(image, Bytes{'['}, LetterCase::Ignore), (std::vector<Pos>{1, 14}));
}

TEST(MatchesPattern, ComparesAsTheSearchDoes)
{
    // The first argument is the window of the image and the second is the pattern, as the last
    // check shows.
    const Bytes xg{'x', 'G'};
    EXPECT_TRUE(matchesPattern(xg, xg, LetterCase::Match));
    EXPECT_FALSE(matchesPattern(xg, Bytes{'X', 'g'}, LetterCase::Match));
    EXPECT_TRUE(matchesPattern(xg, Bytes{'X', 'g'}, LetterCase::Ignore));
    EXPECT_FALSE(matchesPattern(Bytes{'['}, Bytes{'{'}, LetterCase::Ignore));
    // A window the end of the image cut short holds no hit.
    EXPECT_FALSE(matchesPattern(Bytes{'x'}, xg, LetterCase::Ignore));
}

TEST(MakeSearchPattern, OnlyTextLetsLettersMatchEitherCase)
{
    EXPECT_EQ(makeSearchPattern(SearchMode::Ascii, "xgi", LetterCase::Ignore).letterCase, LetterCase::Ignore);
    // Without a letter-case argument the pattern matches case.
    EXPECT_EQ(makeSearchPattern(SearchMode::Ascii, "xgi").letterCase, LetterCase::Match);
    // Hex digits and numbers stand for bytes, not letters.
    EXPECT_EQ(makeSearchPattern(SearchMode::Hex, "41", LetterCase::Ignore).letterCase, LetterCase::Match);
    EXPECT_EQ(makeSearchPattern(SearchMode::Integer, "65", LetterCase::Ignore).letterCase, LetterCase::Match);
}

TEST(BuildLastOccurrence, KeepsTheLastIndexOfEachByte)
{
    // Each byte maps to the index of its last occurrence, or -1 when absent. 0x41 occurs at 0 and
    // 2, so it maps to 2.
    const auto last = buildLastOccurrence(Bytes{0x41, 0x42, 0x41, 0x43});
    EXPECT_EQ(last[0x41], 2);
    EXPECT_EQ(last[0x42], 1);
    EXPECT_EQ(last[0x43], 3);
    EXPECT_EQ(last[0x44], -1);
}

TEST(IsDecimal, OnlyTheDigitsZeroToNine)
{
    // The empty string counts as decimal, yet makeSearchPattern rejects empty Integer input with
    // notDecimal. Emptiness is therefore judged apart from the digits.
    EXPECT_TRUE(isDecimal(""));
    EXPECT_TRUE(isDecimal("0123456789"));
    EXPECT_FALSE(isDecimal("+1"));
    EXPECT_FALSE(isDecimal("1.0"));
    EXPECT_FALSE(isDecimal("\xD9\xA3"));  // an Arabic-Indic digit
}

}  // namespace
