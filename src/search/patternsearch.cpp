#include "search/patternsearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/imageops.h"
#include "image/imagetext.h"

namespace sorvane {

namespace {

constexpr const char* notValidHex = "Error: Not valid HEX String for searching.";
constexpr const char* notValidInteger = "Error: Not valid INTEGER String for searching.";
constexpr const char* notAnInteger = "Error: Not an Integer value!";
constexpr const char* notValidAscii = "Error: Not valid ASCII String for searching.";

SearchPattern hexPattern(std::string_view text)
{
    std::string digits;
    digits.reserve(text.size() + 1);
    for (char c : text)
        if (c != ' ')
            digits += c;
    if (digits.empty() || !isHex(digits))
        return {{}, std::string(text), notValidHex};
    if (digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');
    for (char& c : digits)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(hexDigitValue(digits[2 * i]) * 16 + hexDigitValue(digits[2 * i + 1]));
    // Typed in groups: shown in groups of one byte, so the text says how it was read.
    if (text.find(' ') == std::string_view::npos)
        return {std::move(bytes), std::move(digits), {}};
    std::string shown;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        shown.append(i == 0 ? "" : " ").append(digits, i, 2);
    return {std::move(bytes), std::move(shown), {}};
}

SearchPattern asciiPattern(std::string_view text, LetterCase letterCase)
{
    ImageTextResult bytes = utf8ToLatin1(text);
    if (bytes.malformed)
        return {{}, std::string(text), notValidAscii};
    // A character without a one-byte code is never searched as some other byte.
    if (!bytes.ok())
        return {{}, std::string(text), std::string(notValidAscii) + " \"" + bytes.refused + "\" has no one-byte code."};
    return {std::vector<std::uint8_t>(bytes.bytes.begin(), bytes.bytes.end()), std::string(text), {}, letterCase};
}

SearchPattern integerSearchPattern(std::string_view text)
{
    if (text.empty() || !isDecimal(text))
        return {{}, std::string(text), notValidInteger};
    // Leading zeros count for nothing; past ten digits no number fits, however
    // long the text, so nothing is ever read into a value that could wrap.
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
    const std::string_view digits = text.substr(first);
    if (digits.size() > 10)
        return {{}, std::string(text), notAnInteger};
    std::uint64_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > largestSearchInteger)
        return {{}, std::string(text), notAnInteger};
    return {integerPattern(static_cast<std::uint32_t>(value)), std::string(text), {}};
}

// Where the hits go: the pattern's length first, then the hits, at most `room` of
// them; without a list they are only counted.
struct HitSink {
    std::vector<Pos>* hits;
    std::size_t room;
    bool cut = false;
    std::size_t count = 0;

    // False once there is no room for another hit: the search stops.
    bool add(std::size_t pos)
    {
        if (room == 0) {
            cut = true;
            return false;
        }
        if (hits)
            hits->push_back(static_cast<Pos>(pos));
        ++count;
        --room;
        return true;
    }
};

// Non-overlapping hits of a one-byte pattern: memchr finds each.
void findByte(const std::uint8_t* image, std::size_t n, std::uint8_t b, HitSink& hits)
{
    const std::uint8_t* at = image;
    const std::uint8_t* const end = image + n;
    while (at < end) {
        const auto* hit = static_cast<const std::uint8_t*>(std::memchr(at, b, static_cast<std::size_t>(end - at)));
        if (!hit || !hits.add(static_cast<std::size_t>(hit - image)))
            break;
        at = hit + 1;
    }
}

// Bytes compared as they are.
struct ExactBytes {
    static std::uint8_t key(std::uint8_t c) { return c; }
    static bool equal(const std::uint8_t* window, const std::uint8_t* pattern, std::size_t m)
    {
        return std::memcmp(window, pattern, m) == 0;
    }
};

constexpr bool isUpperLetter(std::size_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLetter(std::uint8_t c) { return isUpperLetter(c) || (c >= 'a' && c <= 'z'); }

// The byte each byte stands for when letters match either case: A to Z as a to z.
constexpr std::array<std::uint8_t, 256> foldedBytes = [] {
    std::array<std::uint8_t, 256> fold{};
    for (std::size_t c = 0; c < fold.size(); ++c)
        fold[c] = static_cast<std::uint8_t>(isUpperLetter(c) ? c - 'A' + 'a' : c);
    return fold;
}();

// Every hit of a one-letter pattern in either case. A letter's two cases differ
// only in bit 5, so `b | 0x20` is the lower-case letter for exactly those two
// bytes. A block without either is passed over by a loop without branches, which
// the compiler turns into vector instructions; only a block with a hit is walked.
void findLetter(const std::uint8_t* image, std::size_t n, std::uint8_t lowerCase, HitSink& hits)
{
    constexpr std::size_t block = 64;
    const auto isHit = [lowerCase](std::uint8_t b) { return (b | 0x20) == lowerCase; };
    const auto walk = [&](std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p)
            if (isHit(image[p]) && !hits.add(p))
                return false;
        return true;
    };
    std::size_t at = 0;
    for (; at + block <= n; at += block) {
        unsigned any = 0;
        for (std::size_t i = 0; i < block; ++i)
            any |= static_cast<unsigned>(isHit(image[at + i]));
        if (any != 0 && !walk(at, at + block))
            return;
    }
    walk(at, n);
}

// Bytes compared with their letters folded; the pattern is folded already.
struct FoldedBytes {
    static std::uint8_t key(std::uint8_t c) { return foldedBytes[c]; }
    static bool equal(const std::uint8_t* window, const std::uint8_t* pattern, std::size_t m)
    {
        for (std::size_t i = 0; i < m; ++i)
            if (foldedBytes[window[i]] != pattern[i])
                return false;
        return true;
    }
};

// The skip search. A window [a, a + m) can only hold a hit when its last byte is
// one of the pattern's bytes; when it is not, no hit covers that byte and the
// next window to look at starts right after it, m bytes on. That check needs
// no result of the one before, so it runs at the speed of plain reads. A window
// that passes is compared; after a mismatch it moves on by the byte just after
// it (by m + 1 when that byte is not in the pattern), after a hit it starts
// right after the hit, so hits never overlap and the leftmost comes first.
// Bytes::key says which pattern byte an image byte stands for.
template <typename Bytes>
void findPattern(const std::uint8_t* image, std::size_t n, const std::uint8_t* pattern, std::size_t m,
                 HitSink& hits)
{
    const std::array<std::int32_t, 256> lastOccurrence = buildLastOccurrence({pattern, m});
    std::array<std::size_t, 256> skip{};
    std::array<bool, 256> inPattern{};
    for (std::size_t c = 0; c < skip.size(); ++c) {
        const std::int32_t last = lastOccurrence[Bytes::key(static_cast<std::uint8_t>(c))];
        skip[c] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m) - last);
        inPattern[c] = last >= 0;
    }
    const std::size_t lastStart = n - m;
    const std::uint8_t* const windowEnds = image + (m - 1);  // windowEnds[a]: last byte of window a
    std::size_t a = 0;
    for (;;) {
        while (a <= lastStart && !inPattern[windowEnds[a]])
            a += m;
        if (a > lastStart)
            break;
        if (Bytes::equal(image + a, pattern, m)) {
            if (!hits.add(a))
                break;
            a += m;
        } else if (a < lastStart) {  // the byte after the window lies inside the image
            a += skip[image[a + m]];
        } else {
            break;
        }
    }
}

}  // namespace

bool isDecimal(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::vector<std::uint8_t> integerPattern(std::uint32_t value)
{
    const int count = 1 + (value > 0xFF) + (value > 0xFFFF) + (value > 0xFFFFFF);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

std::array<std::int32_t, 256> buildLastOccurrence(std::span<const std::uint8_t> pattern)
{
    std::array<std::int32_t, 256> last;
    last.fill(-1);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        last[pattern[i]] = static_cast<std::int32_t>(i);
    return last;
}

namespace {

void findInto(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern, LetterCase letterCase,
              HitSink& sink)
{
    const std::size_t n = image.size();
    const std::size_t m = pattern.size();
    if (m == 0 || m > n)
        return;
    // A pattern without letters is matched exactly either way, at the exact search's speed.
    if (letterCase == LetterCase::Ignore && std::ranges::any_of(pattern, isLetter)) {
        std::vector<std::uint8_t> folded(pattern.begin(), pattern.end());
        for (std::uint8_t& b : folded)
            b = foldedBytes[b];
        if (m == 1)
            findLetter(image.data(), n, folded[0], sink);
        else
            findPattern<FoldedBytes>(image.data(), n, folded.data(), m, sink);
    } else if (m == 1)
        findByte(image.data(), n, pattern[0], sink);
    else
        findPattern<ExactBytes>(image.data(), n, pattern.data(), m, sink);
}

}  // namespace

SearchHits findHits(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern, std::size_t maxHits,
                    LetterCase letterCase)
{
    SearchHits found{{static_cast<Pos>(pattern.size())}, false};
    HitSink sink{&found.hitPositions, maxHits};
    findInto(image, pattern, letterCase, sink);
    found.cut = sink.cut;
    return found;
}

std::size_t countHits(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern, std::size_t maxHits,
                      LetterCase letterCase)
{
    HitSink sink{nullptr, maxHits};
    findInto(image, pattern, letterCase, sink);
    return sink.count;
}

bool matchesPattern(std::span<const std::uint8_t> window, std::span<const std::uint8_t> pattern,
                    LetterCase letterCase)
{
    if (window.size() != pattern.size())
        return false;
    if (letterCase == LetterCase::Match)
        return ExactBytes::equal(window.data(), pattern.data(), pattern.size());
    return std::ranges::equal(window, pattern, {}, FoldedBytes::key, FoldedBytes::key);
}

std::vector<Pos> findAll(std::span<const std::uint8_t> image, std::span<const std::uint8_t> pattern,
                         LetterCase letterCase)
{
    return findHits(image, pattern, SIZE_MAX, letterCase).hitPositions;
}

SearchPattern makeSearchPattern(SearchMode mode, std::string_view text, LetterCase letterCase)
{
    switch (mode) {
    case SearchMode::Hex:
        return hexPattern(text);
    case SearchMode::Ascii:
        return asciiPattern(text, letterCase);
    case SearchMode::Integer:
        return integerSearchPattern(text);
    }
    return {{}, std::string(text), {}};
}

}  // namespace sorvane
