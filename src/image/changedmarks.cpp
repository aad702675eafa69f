/*
 * Keeps the mark words, their set count and the list of what a refresh must still compare in step
 * as marks are reset, cut or set by hand. Every change to a word goes through setWord, so count_
 * always matches the bits. Hand-set marks record their range through written, so the next refresh
 * overrides them by comparison. compareFrom_ only ever moves down until a reset.
 */
#include "image/changedmarks.h"

#include <algorithm>

namespace sorvane {

// Checks the empty, full and both-end-bit cases at compile time, so a broken step of bitCount
// fails the build.
static_assert(bitCount(0) == 0 && bitCount(~std::uint64_t{0}) == 64 && bitCount(0x8000000000000001U) == 2);

void ChangedMarks::reset(std::size_t n)
{
    words_ = Words(wordsFor(n));  // fresh zeroed memory, touched only where marked
    count_ = 0;
    written_.clear();
    compareFrom_ = nothingToCompare;
}

void ChangedMarks::cut(std::size_t from, std::size_t n)
{
    // When every mark goes, fresh zeroed words replace clearing word by word, and the count
    // restarts at zero without counting bits.
    if (from == 0) {
        words_ = Words(wordsFor(n));
        count_ = 0;
        return;
    }
    // Keeps only the bits below `from` in its word: from = 70 keeps bits 0 to 5 of word 1.
    if (from % wordBits != 0 && from / wordBits < words_.size())
        setWord(from / wordBits, words_[from / wordBits] & ((std::uint64_t{1} << (from % wordBits)) - 1));
    // wordsFor rounds up, so the partly kept word is skipped here: from = 70 starts at word 2.
    for (std::size_t w = wordsFor(from); w < words_.size(); ++w)
        setWord(w, 0);
    words_.resize(wordsFor(n), 0);
}

void ChangedMarks::set(std::size_t p, bool flag)
{
    const std::uint64_t bit = std::uint64_t{1} << (p % wordBits);
    const std::uint64_t old = words_[p / wordBits];
    setWord(p / wordBits, flag ? old | bit : old & ~bit);
    written(p, p + 1);  // the next refresh sets it by the comparison again
}

void ChangedMarks::setRange(std::size_t from, std::size_t to)
{
    for (std::size_t p = from; p < to;) {
        const std::size_t word = p / wordBits;
        const std::size_t end = std::min(to, (word + 1) * wordBits);
        const std::size_t bits = end - p;
        // A full word is a special case because shifting by 64 is undefined. For p = 60, to = 130:
        // bits 60 to 63 of word 0, all of word 1, then bits 0 and 1 of word 2.
        const std::uint64_t mask = (bits == wordBits ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1) << (p % wordBits);
        setWord(word, words_[word] | mask);
        p = end;
    }
    written(from, to);  // the next refresh sets them by the comparison again
}

void ChangedMarks::written(std::size_t from, std::size_t to)
{
    // Bytes at or past compareFrom_ are compared whole by the next refresh anyway.
    if (from >= compareFrom_)
        return;
    if (!written_.empty()) {
        auto& last = written_.back();
        // Only the last range is checked, so overlapping or touching writes in sequence grow one
        // range.
        if (from <= last.second && to >= last.first) {
            last = {std::min(from, last.first), std::max(to, last.second)};
            return;
        }
    }
    // At the limit, the stored ranges and the new one fold into a single span, keeping the list
    // bounded.
    if (written_.size() == maxWrittenRanges) {
        for (const auto& [first, last] : written_) {
            from = std::min(from, first);
            to = std::max(to, last);
        }
        written_.assign(1, {from, to});
        return;
    }
    written_.emplace_back(from, to);
}

void ChangedMarks::movedFrom(std::size_t from) { compareFrom_ = std::min(compareFrom_, from); }

}  // namespace sorvane
