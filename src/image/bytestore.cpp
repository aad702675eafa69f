#include "image/bytestore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sorvane {

namespace {
constexpr std::size_t wordBits = 64;

std::size_t wordsFor(std::size_t n) { return (n + wordBits - 1) / wordBits; }

// One mark bit per byte of a 64-byte block, set where the two blocks differ.
std::uint64_t differingBits(const std::uint8_t* a, const std::uint8_t* b)
{
    if (std::memcmp(a, b, wordBits) == 0)
        return 0;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < wordBits; ++i)
        bits |= std::uint64_t{a[i] != b[i]} << i;
    return bits;
}
}  // namespace

void ByteStore::resizeMarks(std::size_t n)
{
    const std::size_t oldSize = bytes_.size() < n ? bytes_.size() : n;
    marks_.resize(wordsFor(n), 0);
    // Clear the bits past the kept part of the last word, so new bytes start unmarked.
    if (oldSize % wordBits != 0 && oldSize / wordBits < marks_.size())
        marks_[oldSize / wordBits] &= (std::uint64_t{1} << (oldSize % wordBits)) - 1;
}

void ByteStore::setByteCount(Pos n)
{
    if (n < 0)
        throw std::invalid_argument("setByteCount: negative length");
    const auto size = static_cast<std::size_t>(n);
    resizeMarks(size);
    bytes_.resize(size, 0);
    lengthChanged();
}

bool ByteStore::isByteChanged(Pos pos) const
{
    if (insertMode_ || pos < 0 || pos >= byteCount())
        return false;
    const auto p = static_cast<std::size_t>(pos);
    return (marks_[p / wordBits] >> (p % wordBits)) & 1U;
}

void ByteStore::setByteChanged(Pos pos, bool flag)
{
    if (pos < 0 || pos >= byteCount())
        return;
    const auto p = static_cast<std::size_t>(pos);
    const std::uint64_t bit = std::uint64_t{1} << (p % wordBits);
    if (flag)
        marks_[p / wordBits] |= bit;
    else
        marks_[p / wordBits] &= ~bit;
}

bool ByteStore::anyMarked() const
{
    return !insertMode_ && std::any_of(marks_.begin(), marks_.end(), [](std::uint64_t w) { return w != 0; });
}

bool ByteStore::holds(Pos pos, Pos len) const
{
    return pos >= 0 && len >= 0 && static_cast<std::int64_t>(pos) + len <= byteCount();
}

void ByteStore::assign(std::vector<std::uint8_t> bytes)
{
    bytes_ = std::move(bytes);
    marks_.assign(wordsFor(bytes_.size()), 0);
    lengthChanged();
}

void ByteStore::load(std::vector<std::uint8_t> bytes)
{
    reference_ = bytes;
    insertMode_ = false;
    assign(std::move(bytes));
}

void ByteStore::setInsertMode(bool on)
{
    const bool leaving = insertMode_ && !on;
    insertMode_ = on;
    if (leaving)
        refreshChangedMarks();
}

void ByteStore::insertBytes(Pos pos, std::span<const std::uint8_t> data)
{
    if (pos < 0 || pos > byteCount())
        throw std::out_of_range("insert position outside the image");
    // The data may be a view of this store's own bytes (a selection pasted back in):
    // vector::insert from its own elements is undefined, so take a copy first.
    const std::vector<std::uint8_t> copy(data.begin(), data.end());
    bytes_.insert(bytes_.begin() + pos, copy.begin(), copy.end());
    marks_.assign(wordsFor(bytes_.size()), 0);
    refreshChangedMarks();
    lengthChanged();
}

void ByteStore::removeBytes(Pos pos, Pos count)
{
    if (!holds(pos, count))
        throw std::out_of_range("remove range outside the image");
    bytes_.erase(bytes_.begin() + pos, bytes_.begin() + pos + count);
    marks_.assign(wordsFor(bytes_.size()), 0);
    refreshChangedMarks();
    lengthChanged();
}

void ByteStore::markAgainst(std::span<const std::uint8_t> reference)
{
    const std::size_t n = std::min(reference.size(), bytes_.size());
    const std::uint8_t* work = bytes_.data();
    const std::uint8_t* ref = reference.data();
    // Equal stretches are the rule: compare 4 KiB at a time at memcmp speed and
    // clear their marks at once; only a stretch that differs is looked at per byte.
    constexpr std::size_t stretch = 64 * wordBits;
    std::size_t p = 0;
    for (; p + stretch <= n; p += stretch) {
        std::uint64_t* words = marks_.data() + p / wordBits;
        if (std::memcmp(work + p, ref + p, stretch) == 0) {
            std::fill(words, words + stretch / wordBits, std::uint64_t{0});
            continue;
        }
        for (std::size_t w = 0; w < stretch / wordBits; ++w)
            words[w] = differingBits(work + p + w * wordBits, ref + p + w * wordBits);
    }
    for (; p + wordBits <= n; p += wordBits)
        marks_[p / wordBits] = differingBits(work + p, ref + p);
    for (; p < n; ++p)
        setByteChanged(static_cast<Pos>(p), work[p] != ref[p]);
}

void ByteStore::lengthChanged()
{
    if (lengthObserver_)
        lengthObserver_();
}

}  // namespace sorvane
