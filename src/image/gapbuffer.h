#pragma once
// The bytes of the working image with a gap of spare room where they were last
// inserted or removed. Typing in insert mode adds bytes at one place, and its undo
// takes them away there again: with the gap at that place neither moves the bytes
// after it, which in a large image would cost a copy of nearly all of it per key.
// Only the bytes between the gap and the next edit point move.
//
// Byte reads look past the gap. A reader of one contiguous view closes it first
// (the gap moves to the end), which moves the bytes after it once; the next edit
// elsewhere opens it again.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/imagebytes.h"

namespace sorvane {

class GapBuffer {
public:
    GapBuffer() = default;
    // The bytes as they are; the gap is empty, at the end.
    explicit GapBuffer(ImageBytes bytes);

    std::size_t size() const { return buffer_.size() - gapLength(); }
    bool empty() const { return size() == 0; }

    // Caller keeps pos < size().
    std::uint8_t operator[](std::size_t pos) const { return buffer_[pos < gapStart_ ? pos : pos + gapLength()]; }

    // The bytes [pos, pos + len) in one piece, to read or write in place. Where the
    // gap splits them it moves to pos first, which moves fewer than len bytes.
    std::uint8_t* piece(std::size_t pos, std::size_t len);

    // Calls f(base, from, to) for each stretch of [from, to) stored in one piece,
    // in order, where base[p] is the byte at position p.
    template <class F>
    void forEachPiece(std::size_t from, std::size_t to, F f) const
    {
        if (from < std::min(to, gapStart_))
            f(buffer_.data(), from, std::min(to, gapStart_));
        if (std::max(from, gapStart_) < to)
            f(buffer_.data() + gapLength(), std::max(from, gapStart_), to);
    }

    // The bytes before and after the gap, in order; nothing moves.
    std::array<std::span<const std::uint8_t>, 2> pieces() const;

    // Replaces count bytes at pos by data (which must not be a view of these
    // bytes). The gap moves to pos; it grows when data does not fit.
    void replace(std::size_t pos, std::size_t count, std::span<const std::uint8_t> data);

    // All bytes as one buffer: the gap moves to the end.
    std::span<const std::uint8_t> contiguous() const;

private:
    std::size_t gapLength() const { return gapEnd_ - gapStart_; }
    void moveGap(std::size_t pos) const;
    void growGap(std::size_t needed);

    // Moving the gap does not change the bytes: views of the whole are const.
    mutable ImageBytes buffer_;
    mutable std::size_t gapStart_ = 0;
    mutable std::size_t gapEnd_ = 0;
};

}  // namespace sorvane
