#pragma once
// Names for the cases of parameterised GoogleTest suites, so that ctest lists and
// a failure reports "Cases/SaveName.X/bios_new_2" rather than the case's raw bytes.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>

namespace sorvane::test {

// Every character that may not stand in a test name becomes '_'.
inline std::string caseName(std::string text)
{
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text.empty() ? std::string("empty") : text;
}

// Upper-case hex digits of a few bytes, for cases about byte patterns.
inline std::string hexName(std::span<const std::uint8_t> bytes)
{
    std::string name;
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        name += digits;
    }
    return caseName(name);
}

}  // namespace sorvane::test
