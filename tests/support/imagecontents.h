#pragma once
// What a test reads back from the working image: all its bytes, and the
// positions that carry a changed mark.

#include <cstdint>
#include <vector>

#include "image/bytestore.h"

namespace sorvane::test {

inline std::vector<std::uint8_t> allBytes(const ByteStore& image)
{
    return std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end());
}

inline std::vector<Pos> markedPositions(const ByteStore& image)
{
    std::vector<Pos> marked;
    for (Pos p = 0; p < image.byteCount(); ++p)
        if (image.isByteChanged(p))
            marked.push_back(p);
    return marked;
}

}  // namespace sorvane::test
