/*
 * Keeps the file as loaded and as last saved as snapshots of the live bytes, plus a running count
 * of bytes that differ from the saved one. Before an overwrite, keep saves the old pages and
 * countOverwrite adjusts the count page by page. Before a length change, detach and moveFrom run,
 * and settle counts the moved range later. load, markSaved and recount clear the counts remembered
 * per history state. Until the first save, saved() is the reference snapshot itself.
 */
#include "image/filesnapshots.h"

#include <algorithm>

#include "image/changedmarks.h"

namespace sorvane {

namespace {

// How many of the n bytes differ, 64 at a time.
std::size_t differingCount(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t count = 0;
    // The last step compares only the bytes left, so n need not be a whole number of words.
    for (std::size_t i = 0; i < n; i += markWordBytes)
        count += bitCount(differingBits(a + i, b + i, std::min(markWordBytes, n - i)));
    return count;
}

}  // namespace

void FileSnapshots::load(std::size_t n)
{
    reference_.reset(n);
    saved_.reset(0);
    savedIsReference_ = true;
    unsavedCount_ = 0;
    unsavedFrom_ = nothingToCount;
    unsavedIn_.clear();
}

void FileSnapshots::markSaved(const GapBuffer& live)
{
    live.contiguous();  // the new snapshot reads the live bytes as one buffer
    savedIsReference_ = false;
    saved_.reset(live.size());
    unsavedCount_ = 0;
    unsavedFrom_ = nothingToCount;
    unsavedIn_.clear();
}

std::span<const std::uint8_t> FileSnapshots::liveFor(const Snapshot& snapshot, const GapBuffer& live)
{
    // A detached snapshot is a full copy and needs no live bytes. contiguous moves the gap to the
    // end, so the span holds every live byte in order.
    return snapshot.detached() ? std::span<const std::uint8_t>() : live.contiguous();
}

void FileSnapshots::keep(const GapBuffer& live, std::size_t pos, std::size_t len)
{
    reference_.keep(liveFor(reference_, live), pos, len);
    if (!savedIsReference_)
        saved_.keep(liveFor(saved_, live), pos, len);
}

void FileSnapshots::detach(const GapBuffer& live)
{
    reference_.detach(liveFor(reference_, live));
    if (!savedIsReference_)
        saved_.detach(liveFor(saved_, live));
}

void FileSnapshots::countOverwrite(const GapBuffer&, std::size_t pos, std::span<const std::uint8_t> old,
                                   std::span<const std::uint8_t> data)
{
    const Snapshot& file = saved();
    const std::size_t counted = std::min(unsavedFrom_, file.size());
    // Only positions below both unsavedFrom_ and the saved length are in the count. With pos 90,
    // counted 100 and 30 new bytes, n is 10.
    const std::size_t n = pos < counted ? std::min(data.size(), counted - pos) : 0;
    // A page at a time: the saved bytes are a kept page, or else still the live
    // ones, which `old` holds.
    for (std::size_t i = 0; i < n;) {
        // The step ends at the next page boundary, so one pageFrom lookup covers it.
        const std::size_t end = std::min(n, i + Snapshot::pageSize - (pos + i) % Snapshot::pageSize);
        const std::uint8_t* kept = file.pageFrom(pos + i);
        const std::uint8_t* was = kept ? kept : old.data() + i;
        // Without a kept page the saved bytes are the old ones, so nothing differed before and
        // only the new bytes count.
        const std::size_t gone = kept ? differingCount(old.data() + i, was, end - i) : 0;
        unsavedCount_ = unsavedCount_ + differingCount(data.data() + i, was, end - i) - gone;
        i = end;
    }
}

std::size_t FileSnapshots::unsavedBetween(const GapBuffer& live, std::size_t from, std::size_t to) const
{
    const Snapshot& file = saved();
    // Bytes past either length are not compared; the length difference alone already makes the
    // file unsaved.
    to = std::min({to, live.size(), file.size()});
    std::size_t count = 0;
    compareLive(live, from, to, [&](std::size_t p) { return file.pageFrom(p); },
                [&](std::size_t, std::uint64_t, std::uint64_t bits) { count += bitCount(bits); });
    return count;
}

void FileSnapshots::recount(const GapBuffer& live)
{
    unsavedFrom_ = nothingToCount;
    unsavedCount_ = unsavedBetween(live, 0, live.size());
    unsavedIn_.clear();
}

// The count keeps the positions before `from` only. Counting the shorter side is
// enough to split it.
void FileSnapshots::moveFrom(const GapBuffer& live, std::size_t from)
{
    const std::size_t counted = std::min({unsavedFrom_, live.size(), saved().size()});
    // With counted 100: from 30 counts [0, 30) afresh; from 80 subtracts [80, 100) from the total.
    if (from < counted && unsavedCount_ > 0)
        unsavedCount_ = from <= counted - from ? unsavedBetween(live, 0, from)
                                               : unsavedCount_ - unsavedBetween(live, from, counted);
    unsavedFrom_ = std::min(unsavedFrom_, from);
}

void FileSnapshots::settle(const GapBuffer& live, HistoryState state, std::optional<std::size_t> exactMarks)
{
    if (unsavedFrom_ == nothingToCount)
        return;
    const auto known = state ? unsavedIn_.find(*state) : unsavedIn_.end();
    if (known != unsavedIn_.end())
        unsavedCount_ = known->second;  // back in a state already counted
    else if (savedIsReference_ && exactMarks)
        unsavedCount_ = *exactMarks;  // the marks compare with the same file
    else if (live.size() != saved().size())
        return;  // unsaved whatever the bytes are
    else
        unsavedCount_ += unsavedBetween(live, unsavedFrom_, live.size());
    unsavedFrom_ = nothingToCount;
}

void FileSnapshots::remember(HistoryState state)
{
    // Only a settled count is stored; one still missing moved bytes would be wrong on return to
    // this state.
    if (state && unsavedFrom_ == nothingToCount)
        unsavedIn_[*state] = unsavedCount_;
}

}  // namespace sorvane
