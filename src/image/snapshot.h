#pragma once
// The content of the image at one moment (the file as loaded, the file as last
// saved), held without copying the image. While the length stays, the live bytes
// stand for the snapshot, and each 4 KiB page is copied just before its first byte
// changes: the copies grow with the edits, not with the file. A change of length
// moves bytes to other positions, so then the snapshot becomes one full copy.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/imagebytes.h"

namespace sorvane {

class Snapshot {
public:
    static constexpr std::size_t pageSize = 4096;

    // The live image as it is now stands for the snapshot; nothing is copied.
    void reset(std::size_t size);
    std::size_t size() const { return size_; }
    // True once the snapshot is a full copy and no longer reads the live bytes.
    bool detached() const { return full_ != nullptr; }

    // Called just before the live bytes [pos, pos + len) are overwritten in place.
    void keep(std::span<const std::uint8_t> live, std::size_t pos, std::size_t len);
    // Called just before the live image changes its length: the snapshot becomes
    // a full copy (once; later calls cost nothing).
    void detach(std::span<const std::uint8_t> live);

    // The snapshot's bytes from pos to the end of pos's 4 KiB page, or nullptr
    // where the live bytes are the snapshot's. Requires pos < size().
    const std::uint8_t* pageFrom(std::size_t pos) const;
    // The whole snapshot as one buffer.
    ImageBytes copy(std::span<const std::uint8_t> live) const;

private:
    using Page = std::array<std::uint8_t, pageSize>;

    std::size_t size_ = 0;
    // Pages are never changed once kept, so copies of a store share them.
    std::vector<std::shared_ptr<const Page>> pages_;  // empty until the first keep
    std::shared_ptr<const ImageBytes> full_;          // set once detached
};

// ---- comparing the live bytes with a reference, 64 bytes (one mark word) at a time ----

inline constexpr std::size_t markWordBytes = 64;

// One bit per byte of a block of up to 64 bytes, set where the two differ.
inline std::uint64_t differingBits(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
#if defined(__SSE2__)
    if (n == markWordBytes) {
        // Sixteen bytes compared at once: after an insert nearly every byte differs.
        std::uint64_t equal = 0;
        for (std::size_t i = 0; i < markWordBytes; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            equal |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))} << i;
        }
        return ~equal;
    }
#endif
    if (std::memcmp(a, b, n) == 0)
        return 0;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < n; ++i)
        bits |= std::uint64_t{a[i] != b[i]} << i;
    return bits;
}

// For each mark word that [from, to) covers, calls onWord(word, mask, bits): mask
// holds the bits of the word's positions inside the range, bits those of them
// where live differs from the reference. referenceAt(pos) gives the reference
// bytes from pos to the end of its 4 KiB page, or nullptr where they equal the
// live ones. Equal pages are the rule and are passed over at memcmp speed.
template <class ReferenceAt, class OnWord>
void compareMarkWords(const std::uint8_t* live, std::size_t from, std::size_t to, ReferenceAt referenceAt,
                      OnWord onWord)
{
    constexpr std::size_t page = Snapshot::pageSize;
    bool lastPageEqual = true;  // after a page that differs (bytes moved), the next one rarely is equal
    for (std::size_t p = from; p < to;) {
        const std::size_t pageEnd = std::min(to, (p / page + 1) * page);
        const std::size_t pageStart = p;
        const std::uint8_t* reference = referenceAt(p);
        if (reference && lastPageEqual && std::memcmp(live + p, reference, pageEnd - p) == 0)
            reference = nullptr;
        std::uint64_t differing = 0;
        for (; p < pageEnd;) {
            const std::size_t wordEnd = std::min(pageEnd, (p / markWordBytes + 1) * markWordBytes);
            const std::size_t n = wordEnd - p;
            const std::size_t shift = p % markWordBytes;
            const std::uint64_t mask = (n == markWordBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << shift;
            const std::uint64_t bits =
                reference ? differingBits(live + p, reference + (p - pageStart), n) << shift : 0;
            differing |= bits;
            onWord(p / markWordBytes, mask, bits);
            p = wordEnd;
        }
        lastPageEqual = differing == 0;
    }
}

}  // namespace sorvane
