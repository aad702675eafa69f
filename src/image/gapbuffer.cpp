#include "image/gapbuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sorvane {

namespace {
// Room made beyond what an insert needs when the gap is too small: a million typed
// bytes before the buffer is copied again.
constexpr std::size_t spareRoom = std::size_t{1} << 20;
}  // namespace

GapBuffer::GapBuffer(ImageBytes bytes) : buffer_(std::move(bytes)), gapStart_(buffer_.size()), gapEnd_(buffer_.size())
{
}

std::uint8_t* GapBuffer::piece(std::size_t pos, std::size_t len)
{
    if (pos < gapStart_ && pos + len > gapStart_)
        moveGap(pos);
    return buffer_.data() + (pos < gapStart_ ? pos : pos + gapLength());
}

std::array<std::span<const std::uint8_t>, 2> GapBuffer::pieces() const
{
    return {std::span<const std::uint8_t>(buffer_.data(), gapStart_),
            std::span<const std::uint8_t>(buffer_.data() + gapEnd_, buffer_.size() - gapEnd_)};
}

void GapBuffer::replace(std::size_t pos, std::size_t count, std::span<const std::uint8_t> data)
{
    moveGap(pos);
    gapEnd_ += count;  // the removed bytes join the gap
    if (data.size() > gapLength())
        growGap(data.size());
    if (!data.empty())
        std::memcpy(buffer_.data() + gapStart_, data.data(), data.size());
    gapStart_ += data.size();
}

std::span<const std::uint8_t> GapBuffer::contiguous() const
{
    moveGap(size());
    return {buffer_.data(), size()};
}

void GapBuffer::moveGap(std::size_t pos) const
{
    if (pos == gapStart_)
        return;
    std::uint8_t* b = buffer_.data();
    const std::size_t gap = gapLength();
    if (pos < gapStart_)
        std::memmove(b + pos + gap, b + pos, gapStart_ - pos);
    else
        std::memmove(b + gapStart_, b + gapEnd_, pos - gapStart_);
    gapStart_ = pos;
    gapEnd_ = pos + gap;
}

// A new buffer with the gap where it was, large enough for `needed` bytes and room to spare.
void GapBuffer::growGap(std::size_t needed)
{
    const std::size_t gap = needed + spareRoom;
    const std::size_t after = buffer_.size() - gapEnd_;
    ImageBytes grown(size() + gap);
    if (gapStart_ > 0)
        std::memcpy(grown.data(), buffer_.data(), gapStart_);
    if (after > 0)
        std::memcpy(grown.data() + gapStart_ + gap, buffer_.data() + gapEnd_, after);
    buffer_ = std::move(grown);
    gapEnd_ = gapStart_ + gap;
}

}  // namespace sorvane
