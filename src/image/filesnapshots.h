#pragma once
// The file behind the working image: its content as loaded (what the changed marks
// compare against) and as last saved, both held as snapshots of the live bytes,
// and the count of bytes that differ from the file as last saved.
//
// The count is kept as the bytes change: an overwrite counts what it writes. While
// the length differs from the file's there are unsaved changes whatever the bytes,
// so after a move the moved bytes are compared only once the length matches
// again, and not at all when the history leads back to a state whose count is
// known (the file as loaded or saved, or the state before the insert being undone).
//
// The live bytes are passed in to every call that reads them: the store that owns
// both may be copied or moved.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "image/gapbuffer.h"
#include "image/snapshot.h"

namespace sorvane {

// A name of the bytes the image holds, from EditHistory::state().
using HistoryState = std::optional<std::uint64_t>;

class FileSnapshots {
public:
    // The live bytes (n of them) are the file as just loaded; nothing is unsaved.
    void load(std::size_t n);
    // The live bytes became the file just saved.
    void markSaved(const GapBuffer& live);

    const Snapshot& reference() const { return reference_; }
    const Snapshot& saved() const { return savedIsReference_ ? reference_ : saved_; }
    // A byte of a snapshot, read from the live bytes where the snapshot has not kept it.
    static std::uint8_t byteOf(const Snapshot& snapshot, const GapBuffer& live, std::size_t pos)
    {
        const std::uint8_t* kept = snapshot.pageFrom(pos);
        return kept ? *kept : live[pos];
    }
    // The file as loaded as one buffer.
    ImageBytes referenceCopy(const GapBuffer& live) const { return reference_.copy(liveFor(reference_, live)); }

    // Just before the live bytes [pos, pos + len) are overwritten in place.
    void keep(const GapBuffer& live, std::size_t pos, std::size_t len);
    // Just before the live bytes change their length (the snapshots become copies).
    void detach(const GapBuffer& live);
    // An overwrite of the live bytes from pos on, `old` by `data` (keep came first).
    void countOverwrite(const GapBuffer& live, std::size_t pos, std::span<const std::uint8_t> old,
                        std::span<const std::uint8_t> data);

    // Counts afresh every live byte that differs from the saved file, forgetting
    // the counts of the history's states (the live bytes were replaced).
    void recount(const GapBuffer& live);
    // The live bytes from `from` on are about to move.
    void moveFrom(const GapBuffer& live, std::size_t from);
    // After bytes moved: counts the moved ones once the count can matter. exactMarks
    // is the count of changed marks when they are exact (they compare with the file
    // as loaded, which is the saved file until the first save).
    void settle(const GapBuffer& live, HistoryState state, std::optional<std::size_t> exactMarks);
    // Remembers the count for this state of the history, when it is known.
    void remember(HistoryState state);

    // True when the live bytes or their length differ from the file as last loaded or saved.
    bool unsaved(std::size_t liveSize) const { return unsavedCount_ > 0 || liveSize != saved().size(); }

private:
    static constexpr std::size_t nothingToCount = SIZE_MAX;

    // The live bytes as one buffer for a snapshot that reads them, nothing for one
    // that is a full copy (the gap stays where it is).
    static std::span<const std::uint8_t> liveFor(const Snapshot& snapshot, const GapBuffer& live);
    // How many bytes in [from, to) differ from the saved file (within both lengths).
    std::size_t unsavedBetween(const GapBuffer& live, std::size_t from, std::size_t to) const;

    Snapshot reference_;  // the file as loaded
    Snapshot saved_;      // the file as last saved, when that is not the loaded one
    bool savedIsReference_ = true;
    // Positions below both lengths and below unsavedFrom_ where bytes and saved
    // file differ. From unsavedFrom_ on bytes moved and are not counted yet; that
    // happens only while the length differs from the saved file's.
    std::size_t unsavedCount_ = 0;
    std::size_t unsavedFrom_ = nothingToCount;
    // The count in each state of the history it was known in, since the file was
    // last loaded or saved.
    std::unordered_map<std::uint64_t, std::size_t> unsavedIn_;
};

}  // namespace sorvane
