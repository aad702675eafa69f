// Fuzz target: the pattern search with an arbitrary mode, typed text and image.
// Every hit must be a real, non-overlapping occurrence, and none may be missed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "search/patternsearch.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint8_t folded(std::uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b + 32) : b; }

bool equal(const std::uint8_t* a, const std::uint8_t* b, std::size_t m, sorvane::LetterCase letterCase)
{
    if (letterCase == sorvane::LetterCase::Match)
        return std::memcmp(a, b, m) == 0;
    for (std::size_t i = 0; i < m; ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

// The plain left-to-right scan the search must agree with.
std::vector<sorvane::Pos> scan(const std::uint8_t* image, std::size_t n, const std::vector<std::uint8_t>& pattern,
                               sorvane::LetterCase letterCase)
{
    std::vector<sorvane::Pos> hits;
    const std::size_t m = pattern.size();
    for (std::size_t p = 0; m > 0 && p + m <= n;) {
        if (equal(image + p, pattern.data(), m, letterCase)) {
            hits.push_back(static_cast<sorvane::Pos>(p));
            p += m;
        } else {
            ++p;
        }
    }
    return hits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Byte 0: the mode and whether letters match either case; byte 1: the length of the typed text; then the text, then the image.
    if (size < 2)
        return 0;
    const auto mode = static_cast<sorvane::SearchMode>(data[0] % 3);
    const auto letterCase = (data[0] / 3) % 2 == 0 ? sorvane::LetterCase::Match : sorvane::LetterCase::Ignore;
    const std::size_t textLen = std::min<std::size_t>(data[1], size - 2);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), textLen);
    const std::uint8_t* image = data + 2 + textLen;
    const std::size_t n = size - 2 - textLen;

    const sorvane::SearchPattern pattern = sorvane::makeSearchPattern(mode, text);
    if (!pattern.error.empty()) {
        check(pattern.bytes.empty());
        return 0;
    }
    const std::vector<sorvane::Pos> found = sorvane::findAll({image, n}, pattern.bytes, letterCase);
    check(!found.empty() && found[0] == static_cast<sorvane::Pos>(pattern.bytes.size()));
    const std::vector<sorvane::Pos> expected = scan(image, n, pattern.bytes, letterCase);
    check(std::vector<sorvane::Pos>(found.begin() + 1, found.end()) == expected);
    return 0;
}
