#pragma once
// The working image: the bytes the user edits, with one changed mark per byte,
// the reference image (the file as loaded) that the marks compare against, and
// the edit history.
// The hex editor widget shows this store in place (it never copies it), and
// every editor reads and writes the image through it.
//
// The store joins four parts, each a class of its own: the bytes (GapBuffer), the
// changed marks (ChangedMarks), the file as loaded and as saved with the unsaved
// count (FileSnapshots), and the history (EditHistory). It keeps them in step:
// every write, move, undo and redo tells each part what it needs to know.
//
// The bytes are kept in a gap buffer (gapbuffer.h): an insert or a removal moves
// only the bytes between it and the last one, so typing in insert mode and undoing
// it cost what they touch, not the length of the image.
//
// Loading costs one read: the reference is not a second copy. Until a byte is
// overwritten the bytes themselves are the reference; the page around a byte is
// kept the first time the byte changes, and only a change of length makes a full
// copy. The file as last saved is held the same way, so that hasUnsavedChanges()
// compares contents: writing a byte's old value back leaves nothing unsaved.
//
// Changed marks are one bit per byte. refreshChangedMarks() sets each mark to
// "byte differs from the reference" for the bytes written or marked since the last
// refresh; after a change of length it compares every byte that moved. In insert
// mode no mark is shown, so there the comparison waits until the mode is left:
// typing in insert mode costs what it writes, not what it moves.
//
// The count of bytes that differ from the saved file is kept the same way: while
// the length differs from the file's there are unsaved changes whatever the
// bytes, so the bytes that moved are compared only once the length matches again,
// and not at all when the history leads back to a state whose count is known
// (the file as loaded or saved, or the state before the insert being undone).
//
// The sum of all bytes (modulo 256) is counted once when first asked for and then
// kept up to date by every write, insert, removal, undo and redo, each adding
// what it brings and taking away what it replaces: the checksum of a 256 MiB
// image costs nothing per typed key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "image/changedmarks.h"
#include "image/filesnapshots.h"
#include "image/gapbuffer.h"
#include "image/history.h"
#include "image/imagebytes.h"
#include "image/layout.h"
#include "image/snapshot.h"

namespace sorvane {

// A stretch of the image: count bytes from pos on.
struct ByteRange {
    Pos pos = 0;
    Pos count = 0;
    bool contains(Pos p) const { return p >= pos && std::int64_t{p} - pos < count; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The sum of the bytes, modulo 256.
std::uint8_t sumOfBytes(std::span<const std::uint8_t> bytes);

class ByteStore {
public:
    Pos byteCount() const { return static_cast<Pos>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }

    // Caller keeps 0 <= pos < byteCount().
    std::uint8_t readByte(Pos pos) const { return bytes_[static_cast<std::size_t>(pos)]; }
    // A plain store: no mark, no redraw. Recorded into the open history step.
    void writeByte(Pos pos, std::uint8_t b);
    // The same for a run of bytes written as one value (an ID): when any of them
    // changes, the history records the whole run.
    void writeBytes(Pos pos, std::span<const std::uint8_t> data);
    // The same for bytes handed over (a paste): the image and `data` trade their
    // bytes, and the history keeps the old ones in it; nothing is copied.
    void writeBytes(Pos pos, ImageBytes&& data);

    // Cuts the end or appends zero bytes; marks at n and above are dropped.
    // Recorded into the open history step.
    void setByteCount(Pos n);

    // The sum of all bytes, modulo 256.
    std::uint8_t byteSum() const;
    // The sum of the bytes [from, to), modulo 256, read through the pieces at the
    // speed of memory. Caller keeps 0 <= from <= to <= byteCount().
    std::uint8_t byteSum(Pos from, Pos to) const { return sumBetween(static_cast<std::size_t>(from), static_cast<std::size_t>(to)); }

    // Changed marks. No mark is reported while insert mode is on.
    bool isByteChanged(Pos pos) const;
    void setByteChanged(Pos pos, bool flag);
    // Sets the marks of the bytes in the range (a paste is drawn as typed bytes are).
    void setBytesChanged(ByteRange range);
    bool anyMarked() const { return !insertMode_ && marks_.count() > 0; }

    bool insertMode() const { return insertMode_; }
    // Leaving insert mode brings the marks back into line with the reference:
    // bytes typed in insert mode shift everything after them.
    void setInsertMode(bool on);

    // True when the whole range [pos, pos + len) lies inside the image.
    bool holds(Pos pos, Pos len) const;

    // Replaces the whole content at once; all marks dropped, the reference kept.
    // The history starts afresh: its steps no longer fit the bytes.
    void assign(ImageBytes bytes);
    template <class Allocator>
    void assign(const std::vector<std::uint8_t, Allocator>& bytes)
    {
        assign(ImageBytes(bytes.begin(), bytes.end()));
    }
    // A completed load: the bytes become both the working and the reference image
    // and the file as last saved, with no marks, insert mode off and no history.
    void load(ImageBytes bytes);
    template <class Allocator>
    void load(const std::vector<std::uint8_t, Allocator>& bytes)
    {
        load(ImageBytes(bytes.begin(), bytes.end()));
    }

    // The image as loaded (empty before the first load).
    Pos referenceSize() const { return static_cast<Pos>(files_.reference().size()); }
    // Caller keeps 0 <= pos < referenceSize().
    std::uint8_t referenceByte(Pos pos) const
    {
        return FileSnapshots::byteOf(files_.reference(), bytes_, static_cast<std::size_t>(pos));
    }
    // The whole reference as one buffer: a full copy, for tools and tests.
    std::vector<std::uint8_t> referenceCopy() const;
    // The sum of the reference's bytes [from, to), modulo 256, read in place (no
    // copy). Caller keeps 0 <= from <= to <= referenceSize().
    std::uint8_t referenceSum(Pos from, Pos to) const;
    // Calls visit(pos, reference, live) for each stretch of the length both share
    // where the reference may differ from the live bytes, in position order (both
    // spans of the same length); the stretches left out are equal.
    void forEachReferenceStretch(
        const std::function<void(Pos, std::span<const std::uint8_t>, std::span<const std::uint8_t>)>& visit) const;

    // Typing in insert mode and deleting in the hex view change the length; the
    // marks are compared against the reference afresh, since every byte after
    // pos has moved. Both are recorded into the open history step.
    void insertBytes(Pos pos, std::span<const std::uint8_t> data);
    void removeBytes(Pos pos, Pos count);
    // Takes `count` bytes at pos out and puts `data` in their place: one change of
    // the history, which keeps `data` itself. Recorded into the open history step.
    void replaceBytes(Pos pos, Pos count, ImageBytes&& data);

    // The whole image as one buffer, valid until the next change. It closes the
    // gap left by inserts and removals (a move of the bytes after it), so readers
    // on the way of every key or undo read bytes with readByte() or pieces().
    std::span<const std::uint8_t> bytes() const { return bytes_.contiguous(); }
    // The whole image as two buffers one after the other (either may be empty),
    // without moving a byte.
    std::array<std::span<const std::uint8_t>, 2> pieces() const { return bytes_.pieces(); }
    // Calls f(span) for the bytes [from, to) in at most two pieces, in order,
    // without moving a byte. Caller keeps 0 <= from <= to <= byteCount().
    template <class F>
    void forEachPiece(Pos from, Pos to, F f) const
    {
        bytes_.forEachPiece(static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                            [&](const std::uint8_t* base, std::size_t a, std::size_t b) {
                                f(std::span<const std::uint8_t>(base + a, b - a));
                            });
    }

    // Recomputes every mark against the given bytes: set where the byte differs,
    // cleared where it is equal. Positions past either end are not visited.
    void markAgainst(std::span<const std::uint8_t> reference);
    // Brings every mark into line with the stored reference, as a comparison of
    // the whole image would, by comparing only what was written or marked since
    // the last refresh (and every byte that moved, after a change of length).
    // In insert mode it waits until the mode is left.
    void refreshChangedMarks();

    // ---- history ----
    // Closes the open step: one user action is one step. An empty step (or one
    // whose writes put the old values back) records nothing. With StepJoin::SameByte
    // the second hex digit typed into a byte joins the first one's step, with
    // StepJoin::SameField a further digit typed into an ID field joins the step of
    // the digits before it; with StepJoin::Previous the step belongs to the one before it.
    void commitStep(StepJoin join = StepJoin::Separate);
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // Take back or do again the last step (an open step is closed first). The
    // bytes and the length become exactly what they were, the changed marks are
    // brought into line, and the range that changed is returned: from the first
    // byte the step touched to the last, or to the end of the image when the
    // length changed (count 0 when only bytes at the end went away). nullopt when
    // there is nothing to take back or do again.
    std::optional<ByteRange> undo();
    std::optional<ByteRange> redo();

    // The bytes are now what the file holds (a save went through).
    void markSaved();
    // True when the bytes or the length differ from the file as last loaded or saved.
    bool hasUnsavedChanges() const;

    // Called after anything that changes the length (resize, assign, load, insert,
    // remove) and after every undo and redo, so that a view can update its scroll
    // range and bring its caret and selection into line with what the image holds.
    void setChangeObserver(std::function<void()> observer) { changeObserver_ = std::move(observer); }

    // The bytes written since the last call, from the first to the last (to the
    // end of the image once bytes moved or a new image came); none when nothing
    // was written. The comparison with another image follows them.
    std::optional<ByteRange> takeWrittenRange();
    // How many writes the image has had (any store, move, load, undo or redo):
    // a view that saw the same count has nothing new to check.
    std::uint64_t writeCount() const { return writeCount_; }

private:
    enum class Record { Yes, No };

    void overwrite(Pos pos, std::span<const std::uint8_t> data, Record record, ImageBytes* kept = nullptr);
    void replace(Pos pos, Pos count, std::span<const std::uint8_t> data, Record record, ImageBytes* kept = nullptr);
    void beforeMove(std::size_t from);
    void afterMove(std::size_t from);
    std::optional<ByteRange> applyStep(Step* step, bool backwards);
    void settleUnsaved();
    void rememberUnsaved() { files_.remember(history_.state()); }
    void tellObserver();
    void noteWritten(std::size_t from, std::size_t to);
    std::uint8_t sumBetween(std::size_t from, std::size_t to) const;

    // While a snapshot stands for the live bytes (it is not a full copy yet) the
    // gap is at the end, where a load or a save left it: the live bytes are one
    // buffer without moving any.
    GapBuffer bytes_;
    ChangedMarks marks_;  // kept as long as the bytes
    bool insertMode_ = false;
    FileSnapshots files_;  // the file as loaded and as last saved, and the unsaved count

    // The sum of all bytes modulo 256; none until first asked for after a load.
    mutable std::optional<std::uint8_t> sum_;

    EditHistory history_;
    std::function<void()> changeObserver_;
    // What takeWrittenRange() hands out next: [writtenFrom_, writtenTo_).
    std::size_t writtenFrom_ = SIZE_MAX;
    std::size_t writtenTo_ = 0;
    std::uint64_t writeCount_ = 0;
};

}  // namespace sorvane
