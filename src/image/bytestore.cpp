#include "image/bytestore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace sorvane {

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

// ---- writing ----------------------------------------------------------------

void ByteStore::writeByte(Pos pos, std::uint8_t b) { overwrite(pos, std::span<const std::uint8_t>(&b, 1), Record::Yes); }

void ByteStore::writeBytes(Pos pos, std::span<const std::uint8_t> data) { overwrite(pos, data, Record::Yes); }

void ByteStore::writeBytes(Pos pos, ImageBytes&& data) { overwrite(pos, data, Record::Yes, &data); }

void ByteStore::overwrite(Pos pos, std::span<const std::uint8_t> data, Record record, ImageBytes* kept)
{
    if (!holds(pos, static_cast<Pos>(data.size())))
        throw std::out_of_range("write outside the image");
    const auto p = static_cast<std::size_t>(pos);
    std::uint8_t* at = bytes_.piece(p, data.size());
    if (data.empty() || std::memcmp(at, data.data(), data.size()) == 0)
        return;
    const std::span<const std::uint8_t> old(at, data.size());
    files_.keep(bytes_, p, data.size());
    if (record == Record::Yes && !kept)
        history_.record(pos, old, data);
    files_.countOverwrite(bytes_, p, old, data);
    if (sum_)
        *sum_ = static_cast<std::uint8_t>(*sum_ + sumOfBytes(data) - sumOfBytes(std::span<const std::uint8_t>(at, data.size())));
    if (kept) {
        // The image and `kept` trade bytes: the history keeps the old ones in the
        // buffer handed over, and finds the new ones in the image (no copy at all).
        std::swap_ranges(at, at + data.size(), kept->begin());
        if (record == Record::Yes)
            history_.recordInImage(pos, std::move(*kept));
    } else {
        std::memcpy(at, data.data(), data.size());
    }
    marks_.written(p, p + data.size());
    noteWritten(p, p + data.size());
}

// Replaces count bytes at pos by data: the bytes after them move. The caller
// brings marks and the unsaved count up to date and tells the observer.
void ByteStore::replace(Pos pos, Pos count, std::span<const std::uint8_t> data, Record record, ImageBytes* kept)
{
    const auto p = static_cast<std::size_t>(pos);
    const auto n = static_cast<std::size_t>(count);
    files_.detach(bytes_);
    ImageBytes removed;
    if (record == Record::Yes) {
        const std::uint8_t* gone = bytes_.piece(p, n);
        if (kept)
            removed.assign(gone, gone + n);
        else
            history_.record(pos, std::span<const std::uint8_t>(gone, n), data);
    }
    if (sum_)
        *sum_ = static_cast<std::uint8_t>(*sum_ + sumOfBytes(data) - sumBetween(p, p + n));
    bytes_.replace(p, n, data);
    noteWritten(p, SIZE_MAX);
    // Last: `data` is a view of `kept`, which the history takes.
    if (record == Record::Yes && kept)
        history_.record(pos, std::move(removed), std::move(*kept));
}

// The bytes from `from` on are about to move: the unsaved count keeps the ones before.
void ByteStore::beforeMove(std::size_t from) { files_.moveFrom(bytes_, from); }

// Bytes moved from position `from` on (beforeMove(from) was called before they
// did). Everything before it stayed where it was, and so did its marks.
void ByteStore::afterMove(std::size_t from)
{
    // Marks of moved bytes are compared afresh (the refresh sets every bit from
    // `from` up to the end of the reference); marks past the reference go.
    marks_.cut(std::min(bytes_.size(), files_.reference().size()), bytes_.size());
    marks_.movedFrom(from);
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
    beforeMove(kept);
    if (size < old)
        replace(n, static_cast<Pos>(old - size), {}, Record::Yes);
    else if (size > old)
        replace(static_cast<Pos>(old), 0, std::vector<std::uint8_t>(size - old, 0), Record::Yes);
    // Marks below the cut stay as they are (compared again at the next refresh).
    marks_.cut(kept, bytes_.size());
    marks_.movedFrom(kept);
    settleUnsaved();
    tellObserver();
}

void ByteStore::insertBytes(Pos pos, std::span<const std::uint8_t> data)
{
    if (pos < 0 || pos > byteCount())
        throw std::out_of_range("insert position outside the image");
    const auto from = static_cast<std::size_t>(pos);
    beforeMove(from);
    if (!data.empty()) {
        // The data may be a view of this store's own bytes (a selection pasted back
        // in), which the insert moves: take a copy first.
        const std::vector<std::uint8_t> copy(data.begin(), data.end());
        replace(pos, 0, copy, Record::Yes);
    }
    afterMove(from);
}

void ByteStore::replaceBytes(Pos pos, Pos count, ImageBytes&& data)
{
    if (!holds(pos, count))
        throw std::out_of_range("replace range outside the image");
    const auto from = static_cast<std::size_t>(pos);
    beforeMove(from);
    replace(pos, count, data, Record::Yes, &data);
    afterMove(from);
}

void ByteStore::setBytesChanged(ByteRange range)
{
    const Pos from = std::clamp<Pos>(range.pos, 0, byteCount());
    const auto to = static_cast<Pos>(std::clamp<std::int64_t>(std::int64_t{range.pos} + range.count, from, byteCount()));
    marks_.setRange(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

void ByteStore::removeBytes(Pos pos, Pos count)
{
    if (!holds(pos, count))
        throw std::out_of_range("remove range outside the image");
    const auto from = static_cast<std::size_t>(pos);
    beforeMove(from);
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
    files_.detach(bytes_);  // the reference stays the file as loaded
    bytes_ = GapBuffer(std::move(bytes));
    sum_.reset();
    history_.clear();
    marks_.reset(bytes_.size());
    marks_.movedFrom(0);
    files_.recount(bytes_);
    rememberUnsaved();
    noteWritten(0, SIZE_MAX);
    tellObserver();
}

void ByteStore::load(ImageBytes bytes)
{
    bytes_ = GapBuffer(std::move(bytes));
    sum_.reset();
    files_.load(bytes_.size());
    history_.clear();
    rememberUnsaved();
    insertMode_ = false;
    marks_.reset(bytes_.size());
    noteWritten(0, SIZE_MAX);
    tellObserver();
}

std::vector<std::uint8_t> ByteStore::referenceCopy() const
{
    const ImageBytes copy = files_.referenceCopy(bytes_);
    return {copy.begin(), copy.end()};
}

std::uint8_t ByteStore::referenceSum(Pos from, Pos to) const
{
    const Snapshot& reference = files_.reference();
    const auto end = static_cast<std::size_t>(to);
    std::uint8_t sum = 0;
    // Stretches the reference has not kept are the live bytes: summed in one go.
    std::size_t liveFrom = static_cast<std::size_t>(from);
    for (std::size_t p = liveFrom; p < end;) {
        const std::size_t runEnd = reference.detached() ? end : std::min(end, (p / Snapshot::pageSize + 1) * Snapshot::pageSize);
        if (const std::uint8_t* kept = reference.pageFrom(p)) {
            sum = static_cast<std::uint8_t>(sum + sumBetween(liveFrom, p) +
                                            sumOfBytes(std::span<const std::uint8_t>(kept, runEnd - p)));
            liveFrom = runEnd;
        }
        p = runEnd;
    }
    return static_cast<std::uint8_t>(sum + sumBetween(liveFrom, std::max(liveFrom, end)));
}

void ByteStore::forEachReferenceStretch(
    const std::function<void(Pos, std::span<const std::uint8_t>, std::span<const std::uint8_t>)>& visit) const
{
    const Snapshot& reference = files_.reference();
    const std::size_t shared = std::min(bytes_.size(), reference.size());
    const std::size_t page = Snapshot::pageSize;
    for (std::size_t p = 0; p < shared;) {
        const std::size_t end = reference.detached() ? shared : std::min(shared, (p / page + 1) * page);
        if (const std::uint8_t* kept = reference.pageFrom(p)) {
            bytes_.forEachPiece(p, end, [&](const std::uint8_t* base, std::size_t a, std::size_t b) {
                visit(static_cast<Pos>(a), std::span<const std::uint8_t>(kept + (a - p), b - a),
                      std::span<const std::uint8_t>(base + a, b - a));
            });
        }
        p = end;
    }
}

// ---- the file as loaded and as saved ----------------------------------------------

void ByteStore::settleUnsaved()
{
    const std::optional<std::size_t> exactMarks = marks_.exact() ? std::optional(marks_.count()) : std::nullopt;
    files_.settle(bytes_, history_.state(), exactMarks);
}

void ByteStore::markSaved()
{
    files_.markSaved(bytes_);
    rememberUnsaved();
}

bool ByteStore::hasUnsavedChanges() const { return files_.unsaved(bytes_.size()); }

// ---- history ----------------------------------------------------------------------

void ByteStore::commitStep(StepJoin join)
{
    history_.commit(join);
    rememberUnsaved();
}

std::optional<ByteRange> ByteStore::undo() { return applyStep(history_.takeUndo(), true); }

std::optional<ByteRange> ByteStore::redo() { return applyStep(history_.takeRedo(), false); }

std::optional<ByteRange> ByteStore::applyStep(Step* step, bool backwards)
{
    if (!step)
        return std::nullopt;
    const bool moves = std::any_of(step->begin(), step->end(), [](const Change& c) { return !c.overwrite(); });
    Pos from = byteCount();
    for (const Change& c : *step)
        from = std::min(from, c.pos);
    if (moves)
        beforeMove(static_cast<std::size_t>(from));
    Pos to = 0;
    auto apply = [&](Change& c) {
        if (backwards && c.insertedInImage) {
            // The new bytes are the image's: kept now, before the old ones come back.
            const std::uint8_t* now = bytes_.piece(static_cast<std::size_t>(c.pos), c.removed.size());
            c.inserted.assign(now, now + c.removed.size());
            c.insertedInImage = false;
        }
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
    return !insertMode_ && pos >= 0 && pos < byteCount() && marks_.test(static_cast<std::size_t>(pos));
}

void ByteStore::setByteChanged(Pos pos, bool flag)
{
    if (pos >= 0 && pos < byteCount())
        marks_.set(static_cast<std::size_t>(pos), flag);
}

void ByteStore::refreshChangedMarks()
{
    if (insertMode_)
        return;  // no mark is shown: leaving the mode refreshes
    const Snapshot& reference = files_.reference();
    marks_.refresh(bytes_, std::min(bytes_.size(), reference.size()),
                   [&](std::size_t p) { return reference.pageFrom(p); });
}

void ByteStore::markAgainst(std::span<const std::uint8_t> reference)
{
    marks_.compareAll(bytes_, std::min(bytes_.size(), reference.size()),
                      [&](std::size_t p) { return reference.data() + p; });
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
    ++writeCount_;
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
