#pragma once
// What the tests of the image store's history share: bytes in which every shift
// shows, what a comparison of the whole image gives, and how a range is printed.

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "image/bytestore.h"
#include "support/biosbuilder.h"

namespace sorvane {
inline void PrintTo(const ByteRange& r, std::ostream* os) { *os << "{pos " << r.pos << ", count " << r.count << "}"; }
}  // namespace sorvane

namespace sorvane::test {

// Bytes that differ from their neighbours, so that every shift shows.
inline Bytes patterned(std::size_t n, unsigned seed = 0)
{
    Bytes b(n);
    for (std::size_t p = 0; p < n; ++p)
        b[p] = static_cast<std::uint8_t>(p * 131 + (p >> 8) + seed);
    return b;
}

// What comparing the whole image with the file gives, position by position.
inline std::vector<Pos> differingPositions(const Bytes& bytes, const Bytes& file)
{
    std::vector<Pos> differ;
    for (std::size_t p = 0; p < std::min(bytes.size(), file.size()); ++p)
        if (bytes[p] != file[p])
            differ.push_back(static_cast<Pos>(p));
    return differ;
}

inline const std::vector<std::uint8_t> threeBytes{0xA1, 0xA2, 0xA3};

}  // namespace sorvane::test
