#pragma once
// Image text is one byte per character, the character's code being the byte's
// value (Latin-1). These convert it to and from UTF-8, the text of terminals,
// files and JSON, so that every byte round-trips unchanged.

#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// The next code point of UTF-8 text from `at` (< text.size()) on, which moves
// past it; none for a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at);

std::string latin1ToUtf8(std::string_view text);

struct ImageTextResult {
    std::string bytes;    // one byte per character, when every character had one
    std::string refused;  // the first character (as UTF-8) without a one-byte code
    bool malformed = false;  // the text was not valid UTF-8
    bool ok() const { return refused.empty() && !malformed; }
};

// A character above U+00FF has no byte and is refused, never turned into another byte.
ImageTextResult utf8ToLatin1(std::string_view text);

}  // namespace sorvane
