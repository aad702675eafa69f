#pragma once
// The changed marks of the working image: one bit per byte, and what is left to
// compare before every bit says "this byte differs from the file as loaded".
//
// Writes and hand-set marks note the ranges they touched; a change of length notes
// the first position whose bytes moved. A refresh compares only those ranges and
// everything from that position on, so keeping the marks in line costs what was
// edited, not the length of the image.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/gapbuffer.h"
#include "image/imagebytes.h"
#include "image/snapshot.h"

namespace sorvane {

// Set bits of a mark word. std::popcount is a library call on the baseline x86-64
// instruction set, and it took a quarter of the time of undoing an insert in a
// large image, where every mark word after the insert changes.
constexpr std::size_t bitCount(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555U;
    x = (x & 0x3333333333333333U) + ((x >> 2) & 0x3333333333333333U);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<std::size_t>((x * 0x0101010101010101U) >> 56);
}

// Compares the live bytes [from, to), piece by piece around the gap, with the
// bytes referenceAt(p) gives (see compareMarkWords), calling onWord for each mark word.
template <class ReferenceAt, class OnWord>
void compareLive(const GapBuffer& live, std::size_t from, std::size_t to, ReferenceAt referenceAt, OnWord onWord)
{
    live.forEachPiece(from, to, [&](const std::uint8_t* base, std::size_t a, std::size_t b) {
        compareMarkWords(base, a, b, referenceAt, onWord);
    });
}

class ChangedMarks {
public:
    static constexpr std::size_t wordBits = 64;
    // Beyond this many separate written ranges between two refreshes, they are
    // treated as one range from the first to the last.
    static constexpr std::size_t maxWrittenRanges = 1024;

    // Marks for n bytes, none set, nothing left to compare.
    void reset(std::size_t n);
    // Clears every mark from `from` on and fits the marks to n bytes.
    void cut(std::size_t from, std::size_t n);

    // Caller keeps p below the length given to reset or cut.
    bool test(std::size_t p) const { return (words_[p / wordBits] >> (p % wordBits)) & 1U; }
    // Sets or clears one mark by hand; the next refresh compares the byte again.
    void set(std::size_t p, bool flag);
    // Sets the marks of [from, to) by hand, a word at a time.
    void setRange(std::size_t from, std::size_t to);
    // How many marks are set.
    std::size_t count() const { return count_; }

    // The bytes [from, to) were written: the next refresh compares them.
    void written(std::size_t from, std::size_t to);
    // The bytes from `from` on moved: the next refresh compares all of them.
    void movedFrom(std::size_t from);
    // True when every mark already says what a refresh would.
    bool exact() const { return written_.empty() && compareFrom_ == nothingToCompare; }

    // Brings the marks of the first n live bytes into line with the reference
    // (referenceAt as for compareMarkWords), comparing only what is left to compare.
    template <class ReferenceAt>
    void refresh(const GapBuffer& live, std::size_t n, ReferenceAt referenceAt);
    // Sets every mark of the first n live bytes by a comparison with other bytes
    // than the reference: the next refresh compares everything again.
    template <class ReferenceAt>
    void compareAll(const GapBuffer& live, std::size_t n, ReferenceAt referenceAt);

private:
    using Words = std::vector<std::uint64_t, ZeroedAllocator<std::uint64_t>>;
    static constexpr std::size_t nothingToCompare = SIZE_MAX;

    static std::size_t wordsFor(std::size_t n) { return (n + wordBits - 1) / wordBits; }
    void setWord(std::size_t word, std::uint64_t bits);
    template <class ReferenceAt>
    void recompute(const GapBuffer& live, std::size_t from, std::size_t to, ReferenceAt referenceAt);

    Words words_;            // one bit per byte
    std::size_t count_ = 0;  // bits set in words_
    // Where marks may disagree with the reference: byte ranges written or marked
    // since the last refresh, and everything from compareFrom_ on (bytes moved).
    std::vector<std::pair<std::size_t, std::size_t>> written_;
    std::size_t compareFrom_ = nothingToCompare;
};

// Called for every mark word a refresh visits, so defined here for inlining.
inline void ChangedMarks::setWord(std::size_t word, std::uint64_t bits)
{
    const std::uint64_t old = words_[word];
    if (old == bits)
        return;
    count_ -= bitCount(old);
    count_ += bitCount(bits);
    words_[word] = bits;
}

template <class ReferenceAt>
void ChangedMarks::recompute(const GapBuffer& live, std::size_t from, std::size_t to, ReferenceAt referenceAt)
{
    compareLive(live, from, to, referenceAt, [&](std::size_t word, std::uint64_t mask, std::uint64_t bits) {
        setWord(word, (words_[word] & ~mask) | bits);
    });
}

template <class ReferenceAt>
void ChangedMarks::refresh(const GapBuffer& live, std::size_t n, ReferenceAt referenceAt)
{
    const std::size_t whole = std::min(compareFrom_, n);
    for (const auto& [from, to] : written_)
        if (from < whole)
            recompute(live, from, std::min(to, whole), referenceAt);
    recompute(live, whole, n, referenceAt);
    written_.clear();
    compareFrom_ = nothingToCompare;
}

template <class ReferenceAt>
void ChangedMarks::compareAll(const GapBuffer& live, std::size_t n, ReferenceAt referenceAt)
{
    recompute(live, 0, n, referenceAt);
    written_.clear();
    compareFrom_ = 0;
}

}  // namespace sorvane
