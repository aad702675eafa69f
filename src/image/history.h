#pragma once
// The edit history of one image: what each user action changed, so that it can
// be taken back and done again byte for byte.
//
// Every change to the image is recorded into an open step; closing the step ends
// one user action. A change is one replacement: the bytes [pos, pos + removed)
// gave way to the inserted ones. An overwrite removes and inserts as many bytes,
// an insert removes none, a removal inserts none; undoing swaps the two.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/imagebytes.h"
#include "image/layout.h"

namespace sorvane {

struct Change {
    Pos pos = 0;
    ImageBytes removed;   // what [pos, pos + removed.size()) held before
    ImageBytes inserted;  // what took its place
    // An overwrite whose new bytes are not copied here: while the change is
    // applied the image holds them, and an undo takes them from it first (a paste).
    bool insertedInImage = false;
    std::size_t insertedSize() const { return insertedInImage ? removed.size() : inserted.size(); }
    bool overwrite() const { return removed.size() == insertedSize(); }
    bool hasEffect() const { return insertedInImage || removed != inserted; }
};

using Step = std::vector<Change>;

// How a closed step relates to the one before it.
enum class StepJoin {
    Separate,  // a user action of its own
    SameByte,  // joins the step before when the latest commit made it, both only overwrote this one
               // byte or the step before made it (two hex digits typed into it, in overwrite or in
               // insert mode); a first digit that left the byte as it was made no step to join
    SameField, // joins the step before when both only overwrote the same run of bytes, written
               // as one (the digits typed into one ID field, until the focus leaves it)
    Previous,  // belongs to the step before (the checksum a save stores after the user's edits)
};

class EditHistory {
public:
    void clear();

    // Records a change into the open step. Single bytes written over the same or
    // neighbouring bytes merge into one change.
    void record(Pos pos, std::span<const std::uint8_t> removed, std::span<const std::uint8_t> inserted);
    // The same keeping the buffers handed over, not copies of them (a paste).
    void record(Pos pos, ImageBytes removed, ImageBytes inserted);
    // An overwrite of removed.size() bytes whose new bytes the image holds: only
    // the old ones are kept (Change::insertedInImage).
    void recordInImage(Pos pos, ImageBytes removed);

    // Closes the open step. Changes that left the bytes as they were are dropped;
    // a step left empty records nothing. A step with an effect drops the steps
    // that were undone before it (they can no longer be redone), except one that
    // belongs to the step before (StepJoin::Previous: the checksum a save stores),
    // which is no edit of the user's: the next step to redo then first takes it back.
    void commit(StepJoin join = StepJoin::Separate);

    bool canUndo() const { return applied_ > 0 || openHasEffect(); }
    bool canRedo() const { return applied_ < steps_.size() && !openHasEffect(); }

    // Closes the open step and hands out the step to take back (or to do again),
    // moving the applied index past it; nullptr when there is none. The store
    // that applies it fills in the new bytes of changes that left them in the image.
    Step* takeUndo();
    Step* takeRedo();

    // Names the bytes the image holds now, as far as the history knows them:
    // coming back to the same state (by undo or redo) gives the same name, and
    // a state that could hold other bytes never does (steps dropped, or a step
    // joined to the one before). 0 is the image as it was when cleared; nullopt
    // while the open step has an effect.
    std::optional<std::uint64_t> state() const;

private:
    bool mergeOneByte(Pos pos, std::span<const std::uint8_t> removed, std::span<const std::uint8_t> inserted);
    bool mergeByte(Pos pos, std::uint8_t removed, std::uint8_t inserted);
    bool openHasEffect() const;
    void join(StepJoin how, bool joinable);
    void keepRedoAfter(const Step& written);

    std::vector<Step> steps_;
    std::size_t applied_ = 0;  // steps_[0, applied_) are in the image
    Step open_;
    std::vector<std::uint64_t> ids_;  // one per step, new whenever a step changes
    std::uint64_t nextId_ = 1;
    // The step before was made by the latest commit, and nothing was taken back or
    // done again since: only such a step takes a second hex digit.
    bool lastCommitMadeStep_ = false;
};

}  // namespace sorvane
