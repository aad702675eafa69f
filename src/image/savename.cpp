/*
 * Builds the name a save uses: the selected filter's extension is appended unless the name already
 * contains ".rom" or ".bin" in any case.
 */
#include "image/savename.h"

namespace sorvane {

namespace {

std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string_view filterExtension(int filterEntry)
{
    switch (filterEntry) {
    case binFilterEntry: return ".bin";
    case romFilterEntry: return ".rom";
    default: return {};
    }
}

std::string saveFileName(std::string_view chosen, int filterEntry)
{
    // Only ASCII letters are lowered, so the check ignores case while other bytes, such as UTF-8,
    // pass through untouched.
    const std::string lower = asciiLower(chosen);
    if (lower.find(".rom") != std::string::npos || lower.find(".bin") != std::string::npos)
        return std::string(chosen);
    return std::string(chosen) + std::string(filterExtension(filterEntry));
}

}  // namespace sorvane
