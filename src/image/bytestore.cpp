#include "image/bytestore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace sorvane {

namespace {

constexpr std::size_t wordBits = 64;
// Beyond this many separate written ranges between two refreshes, they are
// treated as one range from the first to the last.
constexpr std::size_t maxWrittenRanges = 1024;

std::size_t wordsFor(std::size_t n) { return (n + wordBits - 1) / wordBits; }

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
static_assert(bitCount(0) == 0 && bitCount(~std::uint64_t{0}) == 64 && bitCount(0x8000000000000001U) == 2);

}  // namespace

std::uint8_t sumOfBytes(std::span<const std::uint8_t> bytes)
{
    // Summing in 32-bit lanes over blocks lets the compiler vectorise the loop;
    // each block is small enough that the lane sum cannot overflow.
    constexpr std::size_t block = 1 << 20;
    std::uint32_t sum = 0;
    const std::uint8_t* data = bytes.data();
    const std::size_t n = bytes.size();
    for (std::size_t start = 0; start < n; start += block) {
        const std::size_t end = std::min(n, start + block);
        std::uint32_t part = 0;
        for (std::size_t p = start; p < end; ++p)
            part += data[p];
        sum = (sum + part) & 0xFF;
    }
    return static_cast<std::uint8_t>(sum);
}

// Called for every mark word a refresh visits, so defined first for inlining.
inline void ByteStore::setMarkWord(std::size_t word, std::uint64_t bits)
{
    const std::uint64_t old = marks_[word];
    if (old == bits)
        return;
    markedCount_ -= bitCount(old);
    markedCount_ += bitCount(bits);
    marks_[word] = bits;
}

// Compares the live bytes [from, to), piece by piece around the gap, with the
// bytes snapshotAt(p) gives, calling onWord for each mark word.
template <class SnapshotAt, class OnWord>
void ByteStore::compareLive(std::size_t from, std::size_t to, SnapshotAt snapshotAt, OnWord onWord) const
{
    bytes_.forEachPiece(from, to, [&](const std::uint8_t* live, std::size_t a, std::size_t b) {
        compareMarkWords(live, a, b, snapshotAt, onWord);
    });
}

// ---- writing ----------------------------------------------------------------

void ByteStore::writeByte(Pos pos, std::uint8_t b) { overwrite(pos, std::span<const std::uint8_t>(&b, 1), Record::Yes); }

void ByteStore::writeBytes(Pos pos, std::span<const std::uint8_t> data) { overwrite(pos, data, Record::Yes); }

void ByteStore::overwrite(Pos pos, std::span<const std::uint8_t> data, Record record)
{
    if (!holds(pos, static_cast<Pos>(data.size())))
        throw std::out_of_range("write outside the image");
    const auto p = static_cast<std::size_t>(pos);
    std::uint8_t* at = bytes_.piece(p, data.size());
    if (data.empty() || std::memcmp(at, data.data(), data.size()) == 0)
        return;
    keepSnapshots(p, data.size());
    if (record == Record::Yes)
        history_.record(pos, std::span<const std::uint8_t>(at, data.size()), data);
    // Keep the count of bytes that differ from the saved file.
    const Snapshot& file = saved();
    const std::size_t counted = std::min(unsavedFrom_, file.size());
    for (std::size_t i = 0; i < data.size() && p + i < counted; ++i) {
        const std::uint8_t was = snapshotByte(file, p + i);
        unsavedCount_ -= at[i] != was;
        unsavedCount_ += data[i] != was;
    }
    if (sum_)
        *sum_ = static_cast<std::uint8_t>(*sum_ + sumOfBytes(data) - sumOfBytes(std::span<const std::uint8_t>(at, data.size())));
    std::memcpy(at, data.data(), data.size());
    markWritten(p, p + data.size());
    noteWritten(p, p + data.size());
}

// Replaces count bytes at pos by data: the bytes after them move. The caller
// brings marks and the unsaved count up to date and tells the observer.
void ByteStore::replace(Pos pos, Pos count, std::span<const std::uint8_t> data, Record record)
{
    const auto p = static_cast<std::size_t>(pos);
    const auto n = static_cast<std::size_t>(count);
    detachSnapshots();
    if (record == Record::Yes)
        history_.record(pos, std::span<const std::uint8_t>(bytes_.piece(p, n), n), data);
    if (sum_)
        *sum_ = static_cast<std::uint8_t>(*sum_ + sumOfBytes(data) - sumBetween(p, p + n));
    bytes_.replace(p, n, data);
    noteWritten(p, SIZE_MAX);
}

// Bytes moved from position `from` on (unsavedMoveFrom(from) was called before
// they did). Everything before it stayed where it was, and so did its marks.
void ByteStore::afterMove(std::size_t from)
{
    // Marks of moved bytes are compared afresh (the refresh sets every bit from
    // `from` up to the end of the reference); marks past the reference go.
    clearMarksFrom(std::min(bytes_.size(), reference_.size()));
    compareFrom_ = std::min(compareFrom_, from);
    refreshChangedMarks();
    settleUnsaved();
    tellObserver();
}

void ByteStore::setByteCount(Pos n)
{
    if (n < 0)
        throw std::invalid_argument("setByteCount: negative length");
    const auto size = static_cast<std::size_t>(n);
    const std::size_t old = bytes_.size();
    const std::size_t kept = std::min(old, size);
    unsavedMoveFrom(kept);
    if (size < old)
        replace(n, static_cast<Pos>(old - size), {}, Record::Yes);
    else if (size > old)
        replace(static_cast<Pos>(old), 0, std::vector<std::uint8_t>(size - old, 0), Record::Yes);
    // Marks below the cut stay as they are (compared again at the next refresh).
    clearMarksFrom(kept);
    compareFrom_ = std::min(compareFrom_, kept);
    settleUnsaved();
    tellObserver();
}

void ByteStore::insertBytes(Pos pos, std::span<const std::uint8_t> data)
{
    if (pos < 0 || pos > byteCount())
        throw std::out_of_range("insert position outside the image");
    const auto from = static_cast<std::size_t>(pos);
    unsavedMoveFrom(from);
    if (!data.empty()) {
        // The data may be a view of this store's own bytes (a selection pasted back
        // in), which the insert moves: take a copy first.
        const std::vector<std::uint8_t> copy(data.begin(), data.end());
        replace(pos, 0, copy, Record::Yes);
    }
    afterMove(from);
}

void ByteStore::removeBytes(Pos pos, Pos count)
{
    if (!holds(pos, count))
        throw std::out_of_range("remove range outside the image");
    const auto from = static_cast<std::size_t>(pos);
    unsavedMoveFrom(from);
    if (count > 0)
        replace(pos, count, {}, Record::Yes);
    afterMove(from);
}

std::uint8_t ByteStore::sumBetween(std::size_t from, std::size_t to) const
{
    std::uint8_t sum = 0;
    bytes_.forEachPiece(from, to, [&](const std::uint8_t* base, std::size_t a, std::size_t b) {
        sum = static_cast<std::uint8_t>(sum + sumOfBytes(std::span<const std::uint8_t>(base + a, b - a)));
    });
    return sum;
}

std::uint8_t ByteStore::byteSum() const
{
    if (!sum_)
        sum_ = sumBetween(0, bytes_.size());
    return *sum_;
}

bool ByteStore::holds(Pos pos, Pos len) const
{
    return pos >= 0 && len >= 0 && static_cast<std::int64_t>(pos) + len <= byteCount();
}

// ---- whole images -------------------------------------------------------------

void ByteStore::assign(ImageBytes bytes)
{
    detachSnapshots();  // the reference stays the file as loaded
    bytes_ = GapBuffer(std::move(bytes));
    sum_.reset();
    history_.clear();
    dropMarks();
    compareFrom_ = 0;
    written_.clear();
    unsavedFrom_ = nothingToCompare;
    unsavedCount_ = unsavedBetween(0, bytes_.size());
    unsavedIn_.clear();
    rememberUnsaved();
    noteWritten(0, SIZE_MAX);
    tellObserver();
}

void ByteStore::load(ImageBytes bytes)
{
    bytes_ = GapBuffer(std::move(bytes));
    sum_.reset();
    reference_.reset(bytes_.size());
    saved_.reset(0);
    savedIsReference_ = true;
    unsavedCount_ = 0;
    unsavedFrom_ = nothingToCompare;
    history_.clear();
    unsavedIn_.clear();
    rememberUnsaved();
    insertMode_ = false;
    dropMarks();
    compareFrom_ = nothingToCompare;
    written_.clear();
    noteWritten(0, SIZE_MAX);
    tellObserver();
}

std::vector<std::uint8_t> ByteStore::referenceCopy() const
{
    const ImageBytes copy = reference_.copy(liveFor(reference_));
    return {copy.begin(), copy.end()};
}

// ---- the file as loaded and as saved ----------------------------------------------

// The live bytes as one buffer for a snapshot that reads them, nothing for one
// that is a full copy (the gap stays where it is).
std::span<const std::uint8_t> ByteStore::liveFor(const Snapshot& snapshot) const
{
    return snapshot.detached() ? std::span<const std::uint8_t>() : bytes_.contiguous();
}

void ByteStore::keepSnapshots(std::size_t pos, std::size_t len)
{
    reference_.keep(liveFor(reference_), pos, len);
    if (!savedIsReference_)
        saved_.keep(liveFor(saved_), pos, len);
}

void ByteStore::detachSnapshots()
{
    reference_.detach(liveFor(reference_));
    if (!savedIsReference_)
        saved_.detach(liveFor(saved_));
}

// How many bytes in [from, to) differ from the saved file (within both lengths).
std::size_t ByteStore::unsavedBetween(std::size_t from, std::size_t to) const
{
    const Snapshot& file = saved();
    to = std::min({to, bytes_.size(), file.size()});
    std::size_t count = 0;
    compareLive(from, to, [&](std::size_t p) { return file.pageFrom(p); },
                [&](std::size_t, std::uint64_t, std::uint64_t bits) { count += bitCount(bits); });
    return count;
}

// Bytes from `from` on are about to move: the count keeps the positions before
// it only. Counting the shorter side is enough to split it.
void ByteStore::unsavedMoveFrom(std::size_t from)
{
    const std::size_t counted = std::min({unsavedFrom_, bytes_.size(), saved().size()});
    if (from < counted && unsavedCount_ > 0)
        unsavedCount_ = from <= counted - from ? unsavedBetween(0, from) : unsavedCount_ - unsavedBetween(from, counted);
    unsavedFrom_ = std::min(unsavedFrom_, from);
}

// After bytes moved: count the moved ones once the count can matter.
void ByteStore::settleUnsaved()
{
    if (unsavedFrom_ == nothingToCompare)
        return;
    const std::optional<std::uint64_t> state = history_.state();
    const auto known = state ? unsavedIn_.find(*state) : unsavedIn_.end();
    if (known != unsavedIn_.end())
        unsavedCount_ = known->second;  // back in a state already counted
    else if (savedIsReference_ && marksExact())
        unsavedCount_ = markedCount_;  // the marks compare with the same file
    else if (bytes_.size() != saved().size())
        return;  // unsaved whatever the bytes are
    else
        unsavedCount_ += unsavedBetween(unsavedFrom_, bytes_.size());
    unsavedFrom_ = nothingToCompare;
}

void ByteStore::rememberUnsaved()
{
    const std::optional<std::uint64_t> state = history_.state();
    if (state && unsavedFrom_ == nothingToCompare)
        unsavedIn_[*state] = unsavedCount_;
}

void ByteStore::markSaved()
{
    bytes_.contiguous();  // the new snapshot reads the live bytes as one buffer
    savedIsReference_ = false;
    saved_.reset(bytes_.size());
    unsavedCount_ = 0;
    unsavedFrom_ = nothingToCompare;
    unsavedIn_.clear();
    rememberUnsaved();
}

bool ByteStore::hasUnsavedChanges() const { return unsavedCount_ > 0 || bytes_.size() != saved().size(); }

// ---- history ----------------------------------------------------------------------

void ByteStore::commitStep(StepJoin join)
{
    history_.commit(join);
    rememberUnsaved();
}

std::optional<ByteRange> ByteStore::undo() { return applyStep(history_.takeUndo(), true); }

std::optional<ByteRange> ByteStore::redo() { return applyStep(history_.takeRedo(), false); }

std::optional<ByteRange> ByteStore::applyStep(const Step* step, bool backwards)
{
    if (!step)
        return std::nullopt;
    const bool moves = std::any_of(step->begin(), step->end(), [](const Change& c) { return !c.overwrite(); });
    Pos from = byteCount();
    for (const Change& c : *step)
        from = std::min(from, c.pos);
    if (moves)
        unsavedMoveFrom(static_cast<std::size_t>(from));
    Pos to = 0;
    auto apply = [&](const Change& c) {
        const auto& gone = backwards ? c.inserted : c.removed;
        const auto& back = backwards ? c.removed : c.inserted;
        if (c.overwrite())
            overwrite(c.pos, back, Record::No);
        else
            replace(c.pos, static_cast<Pos>(gone.size()), back, Record::No);
        to = std::max(to, c.pos + static_cast<Pos>(back.size()));
    };
    if (backwards)
        std::for_each(step->rbegin(), step->rend(), apply);
    else
        std::for_each(step->begin(), step->end(), apply);
    if (moves) {
        afterMove(static_cast<std::size_t>(from));  // tells the observer
        to = byteCount();
    } else {
        refreshChangedMarks();
        tellObserver();
    }
    rememberUnsaved();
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

void ByteStore::dropMarks()
{
    marks_ = MarkWords(wordsFor(bytes_.size()));  // fresh zeroed memory, touched only where marked
    markedCount_ = 0;
}

// Clears every mark from `from` on and fits the mark words to the length.
void ByteStore::clearMarksFrom(std::size_t from)
{
    if (from == 0) {
        dropMarks();
        return;
    }
    const std::size_t firstWhole = wordsFor(from);
    if (from % wordBits != 0 && from / wordBits < marks_.size())
        setMarkWord(from / wordBits, marks_[from / wordBits] & ((std::uint64_t{1} << (from % wordBits)) - 1));
    for (std::size_t w = firstWhole; w < marks_.size(); ++w)
        setMarkWord(w, 0);
    marks_.resize(wordsFor(bytes_.size()), 0);
}

void ByteStore::markWritten(std::size_t from, std::size_t to)
{
    if (from >= compareFrom_)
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
    compareLive(from, to, referenceAt, [&](std::size_t word, std::uint64_t mask, std::uint64_t bits) {
        setMarkWord(word, (marks_[word] & ~mask) | bits);
    });
}

void ByteStore::refreshChangedMarks()
{
    if (insertMode_)
        return;  // no mark is shown: leaving the mode refreshes
    const std::size_t n = std::min(bytes_.size(), reference_.size());
    auto referenceAt = [this](std::size_t p) { return reference_.pageFrom(p); };
    const std::size_t whole = std::min(compareFrom_, n);
    for (const auto& [from, to] : written_)
        if (from < whole)
            recomputeMarks(from, std::min(to, whole), referenceAt);
    recomputeMarks(whole, n, referenceAt);
    written_.clear();
    compareFrom_ = nothingToCompare;
}

void ByteStore::markAgainst(std::span<const std::uint8_t> reference)
{
    recomputeMarks(0, std::min(bytes_.size(), reference.size()),
                   [&](std::size_t p) { return reference.data() + p; });
    // These marks answer to other bytes than the stored reference: the next
    // refresh compares everything again.
    written_.clear();
    compareFrom_ = 0;
}

void ByteStore::setInsertMode(bool on)
{
    const bool leaving = insertMode_ && !on;
    insertMode_ = on;
    if (leaving)
        refreshChangedMarks();
}

void ByteStore::noteWritten(std::size_t from, std::size_t to)
{
    writtenFrom_ = std::min(writtenFrom_, from);
    writtenTo_ = std::max(writtenTo_, to);
}

std::optional<ByteRange> ByteStore::takeWrittenRange()
{
    const std::size_t from = std::exchange(writtenFrom_, SIZE_MAX);
    const std::size_t to = std::min(std::exchange(writtenTo_, 0), bytes_.size());
    if (from == SIZE_MAX)
        return std::nullopt;
    const std::size_t start = std::min(from, to);
    return ByteRange{static_cast<Pos>(start), static_cast<Pos>(to - start)};
}

void ByteStore::tellObserver()
{
    if (changeObserver_)
        changeObserver_();
}

}  // namespace sorvane
