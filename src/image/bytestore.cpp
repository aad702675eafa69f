#include "image/bytestore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace sorvane {

namespace {

constexpr std::size_t wordBits = 64;
// Beyond this many separate written ranges between two refreshes, they are
// treated as one range from the first to the last.
constexpr std::size_t maxWrittenRanges = 1024;

std::size_t wordsFor(std::size_t n) { return (n + wordBits - 1) / wordBits; }

}  // namespace

// ---- writing ----------------------------------------------------------------

void ByteStore::writeByte(Pos pos, std::uint8_t b) { overwrite(pos, std::span<const std::uint8_t>(&b, 1), Record::Yes); }

void ByteStore::overwrite(Pos pos, std::span<const std::uint8_t> data, Record record)
{
    if (!holds(pos, static_cast<Pos>(data.size())))
        throw std::out_of_range("write outside the image");
    const auto p = static_cast<std::size_t>(pos);
    std::uint8_t* at = bytes_.data() + p;
    if (data.empty() || std::memcmp(at, data.data(), data.size()) == 0)
        return;
    keepSnapshots(p, data.size());
    if (record == Record::Yes)
        history_.record(pos, std::span<const std::uint8_t>(at, data.size()), data);
    // Keep the count of bytes that differ from the saved file.
    const Snapshot& file = saved();
    for (std::size_t i = 0; i < data.size() && p + i < file.size(); ++i) {
        const std::uint8_t was = file.at(bytes_, p + i);
        unsavedCount_ -= at[i] != was;
        unsavedCount_ += data[i] != was;
    }
    std::memcpy(at, data.data(), data.size());
    markWritten(p, p + data.size());
}

// Replaces count bytes at pos by data, changing the length. The caller brings the
// marks and the unsaved count up to date and tells the length observer.
void ByteStore::replace(Pos pos, Pos count, std::span<const std::uint8_t> data, Record record)
{
    const auto p = static_cast<std::size_t>(pos);
    const auto n = static_cast<std::size_t>(count);
    detachSnapshots();
    if (record == Record::Yes)
        history_.record(pos, std::span<const std::uint8_t>(bytes_.data() + p, n), data);
    const std::size_t common = std::min(n, data.size());
    std::copy_n(data.begin(), common, bytes_.begin() + static_cast<std::ptrdiff_t>(p));
    const auto rest = bytes_.begin() + static_cast<std::ptrdiff_t>(p + common);
    if (n > common)
        bytes_.erase(rest, rest + static_cast<std::ptrdiff_t>(n - common));
    else
        bytes_.insert(rest, data.begin() + static_cast<std::ptrdiff_t>(common), data.end());
    compareAll_ = true;
    written_.clear();
}

void ByteStore::setByteCount(Pos n)
{
    if (n < 0)
        throw std::invalid_argument("setByteCount: negative length");
    const auto size = static_cast<std::size_t>(n);
    const std::size_t old = bytes_.size();
    if (size < old)
        replace(n, static_cast<Pos>(old - size), {}, Record::Yes);
    else if (size > old)
        replace(static_cast<Pos>(old), 0, std::vector<std::uint8_t>(size - old, 0), Record::Yes);
    if (size != old)
        countUnsaved();
    resizeMarks(std::min(old, size));
    lengthChanged();
}

void ByteStore::insertBytes(Pos pos, std::span<const std::uint8_t> data)
{
    if (pos < 0 || pos > byteCount())
        throw std::out_of_range("insert position outside the image");
    if (!data.empty()) {
        // The data may be a view of this store's own bytes (a selection pasted back
        // in), which the insert moves: take a copy first.
        const std::vector<std::uint8_t> copy(data.begin(), data.end());
        replace(pos, 0, copy, Record::Yes);
        countUnsaved();
    }
    dropMarks();
    refreshChangedMarks();
    lengthChanged();
}

void ByteStore::removeBytes(Pos pos, Pos count)
{
    if (!holds(pos, count))
        throw std::out_of_range("remove range outside the image");
    if (count > 0) {
        replace(pos, count, {}, Record::Yes);
        countUnsaved();
    }
    dropMarks();
    refreshChangedMarks();
    lengthChanged();
}

bool ByteStore::holds(Pos pos, Pos len) const
{
    return pos >= 0 && len >= 0 && static_cast<std::int64_t>(pos) + len <= byteCount();
}

// ---- whole images -------------------------------------------------------------

void ByteStore::assign(ImageBytes bytes)
{
    detachSnapshots();  // the reference stays the file as loaded
    bytes_ = std::move(bytes);
    history_.clear();
    dropMarks();
    compareAll_ = true;
    written_.clear();
    countUnsaved();
    lengthChanged();
}

void ByteStore::load(ImageBytes bytes)
{
    bytes_ = std::move(bytes);
    reference_.reset(bytes_.size());
    saved_.reset(0);
    savedIsReference_ = true;
    unsavedCount_ = 0;
    history_.clear();
    insertMode_ = false;
    dropMarks();
    compareAll_ = false;
    written_.clear();
    lengthChanged();
}

std::vector<std::uint8_t> ByteStore::referenceCopy() const
{
    const ImageBytes copy = reference_.copy(bytes_);
    return {copy.begin(), copy.end()};
}

// ---- the file as loaded and as saved ----------------------------------------------

void ByteStore::keepSnapshots(std::size_t pos, std::size_t len)
{
    reference_.keep(bytes_, pos, len);
    if (!savedIsReference_)
        saved_.keep(bytes_, pos, len);
}

void ByteStore::detachSnapshots()
{
    reference_.detach(bytes_);
    if (!savedIsReference_)
        saved_.detach(bytes_);
}

void ByteStore::countUnsaved()
{
    const Snapshot& file = saved();
    std::size_t count = 0;
    compareMarkWords(
        bytes_.data(), 0, std::min(bytes_.size(), file.size()), [&](std::size_t p) { return file.pageFrom(p); },
        [&](std::size_t, std::uint64_t, std::uint64_t bits) { count += static_cast<std::size_t>(std::popcount(bits)); });
    unsavedCount_ = count;
}

void ByteStore::markSaved()
{
    savedIsReference_ = false;
    saved_.reset(bytes_.size());
    unsavedCount_ = 0;
}

bool ByteStore::hasUnsavedChanges() const { return unsavedCount_ > 0 || bytes_.size() != saved().size(); }

// ---- history ----------------------------------------------------------------------

void ByteStore::commitStep(StepJoin join) { history_.commit(join); }

std::optional<ByteRange> ByteStore::undo() { return applyStep(history_.takeUndo(), true); }

std::optional<ByteRange> ByteStore::redo() { return applyStep(history_.takeRedo(), false); }

std::optional<ByteRange> ByteStore::applyStep(const Step* step, bool backwards)
{
    if (!step)
        return std::nullopt;
    Pos from = byteCount();
    Pos to = 0;
    bool moved = false;
    auto apply = [&](const Change& c) {
        const auto& gone = backwards ? c.inserted : c.removed;
        const auto& back = backwards ? c.removed : c.inserted;
        if (c.overwrite()) {
            overwrite(c.pos, back, Record::No);
        } else {
            replace(c.pos, static_cast<Pos>(gone.size()), back, Record::No);
            moved = true;
        }
        from = std::min(from, c.pos);
        to = std::max(to, c.pos + static_cast<Pos>(back.size()));
    };
    if (backwards)
        std::for_each(step->rbegin(), step->rend(), apply);
    else
        std::for_each(step->begin(), step->end(), apply);
    if (moved) {
        countUnsaved();
        dropMarks();
        to = byteCount();
    }
    refreshChangedMarks();
    if (moved)
        lengthChanged();
    from = std::min(from, byteCount());
    return ByteRange{from, std::max(to, from) - from};
}

// ---- changed marks ----------------------------------------------------------------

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
    setMarkWord(p / wordBits, flag ? marks_[p / wordBits] | bit : marks_[p / wordBits] & ~bit);
    markWritten(p, p + 1);  // the next refresh sets it by the comparison again
}

void ByteStore::setMarkWord(std::size_t word, std::uint64_t bits)
{
    const std::uint64_t old = marks_[word];
    if (old == bits)
        return;
    markedCount_ -= static_cast<std::size_t>(std::popcount(old));
    markedCount_ += static_cast<std::size_t>(std::popcount(bits));
    marks_[word] = bits;
}

void ByteStore::dropMarks()
{
    marks_ = MarkWords(wordsFor(bytes_.size()));  // fresh zeroed memory, touched only where marked
    markedCount_ = 0;
}

// Marks below kept stay, the rest are dropped; the mark words follow the length.
void ByteStore::resizeMarks(std::size_t kept)
{
    const std::size_t words = wordsFor(bytes_.size());
    for (std::size_t w = words; w < marks_.size(); ++w)
        markedCount_ -= static_cast<std::size_t>(std::popcount(marks_[w]));
    marks_.resize(words, 0);
    if (kept % wordBits != 0 && kept / wordBits < marks_.size())
        setMarkWord(kept / wordBits, marks_[kept / wordBits] & ((std::uint64_t{1} << (kept % wordBits)) - 1));
}

void ByteStore::markWritten(std::size_t from, std::size_t to)
{
    if (compareAll_)
        return;
    if (!written_.empty()) {
        auto& last = written_.back();
        if (from <= last.second && to >= last.first) {
            last = {std::min(from, last.first), std::max(to, last.second)};
            return;
        }
    }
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

template <class ReferenceAt>
void ByteStore::recomputeMarks(std::size_t from, std::size_t to, ReferenceAt referenceAt)
{
    compareMarkWords(bytes_.data(), from, to, referenceAt, [&](std::size_t word, std::uint64_t mask, std::uint64_t bits) {
        setMarkWord(word, (marks_[word] & ~mask) | bits);
    });
}

void ByteStore::refreshChangedMarks()
{
    const std::size_t n = std::min(bytes_.size(), reference_.size());
    auto referenceAt = [this](std::size_t p) { return reference_.pageFrom(p); };
    if (compareAll_) {
        recomputeMarks(0, n, referenceAt);
    } else {
        for (const auto& [from, to] : written_)
            recomputeMarks(std::min(from, n), std::min(to, n), referenceAt);
    }
    written_.clear();
    compareAll_ = false;
}

void ByteStore::markAgainst(std::span<const std::uint8_t> reference)
{
    recomputeMarks(0, std::min(bytes_.size(), reference.size()),
                   [&](std::size_t p) { return reference.data() + p; });
    // These marks answer to other bytes than the stored reference: the next
    // refresh compares everything again.
    written_.clear();
    compareAll_ = true;
}

void ByteStore::setInsertMode(bool on)
{
    const bool leaving = insertMode_ && !on;
    insertMode_ = on;
    if (leaving)
        refreshChangedMarks();
}

void ByteStore::lengthChanged()
{
    if (lengthObserver_)
        lengthObserver_();
}

}  // namespace sorvane
