/*
 * Holds the image's earlier bytes as the live buffer plus a copy of each page made just before its
 * first write. `pageFrom` answers a read from a kept page, or with nullptr for a live one, and
 * `copy` lays the kept pages over the live bytes. `detach` freezes that merged view into one
 * shared buffer, after which `keep` does nothing.
 */
#include "image/snapshot.h"

namespace sorvane {

void Snapshot::reset(std::size_t size)
{
    size_ = size;
    pages_.clear();
    full_.reset();
}

void Snapshot::keep(std::span<const std::uint8_t> live, std::size_t pos, std::size_t len)
{
    if (full_ || len == 0)
        return;
    if (pages_.empty())
        pages_.resize((size_ + pageSize - 1) / pageSize);
    for (std::size_t page = pos / pageSize; page <= (pos + len - 1) / pageSize; ++page) {
        if (pages_[page])
            continue;
        auto kept = std::make_shared<Page>();
        const std::size_t start = page * pageSize;
        std::memcpy(kept->data(), live.data() + start, std::min(pageSize, size_ - start));
        pages_[page] = std::move(kept);
    }
}

void Snapshot::detach(std::span<const std::uint8_t> live)
{
    if (full_)
        return;
    // `copy` still reads `pages_`, so they are cleared only after it.
    full_ = std::make_shared<const ImageBytes>(copy(live));
    pages_.clear();
}

const std::uint8_t* Snapshot::pageFrom(std::size_t pos) const
{
    if (full_)
        return full_->data() + pos;
    if (pages_.empty())
        return nullptr;
    const auto& page = pages_[pos / pageSize];
    return page ? page->data() + pos % pageSize : nullptr;
}

ImageBytes Snapshot::copy(std::span<const std::uint8_t> live) const
{
    if (full_)
        return *full_;
    ImageBytes bytes(size_);
    if (size_ > 0)
        std::memcpy(bytes.data(), live.data(), size_);
    for (std::size_t page = 0; page < pages_.size(); ++page)
        if (pages_[page])
            std::memcpy(bytes.data() + page * pageSize, pages_[page]->data(),
                        std::min(pageSize, size_ - page * pageSize));
    return bytes;
}

}  // namespace sorvane
