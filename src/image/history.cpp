#include "image/history.h"

#include <algorithm>
#include <utility>

namespace sorvane {

namespace {

constexpr std::size_t mergeSearchDepth = 64;

// Two steps of one overwrite each, of the same bytes: the writes of one field.
bool sameRun(const Step& first, const Step& second)
{
    return first.size() == 1 && second.size() == 1 && first.front().overwrite() && second.front().overwrite() &&
           first.front().pos == second.front().pos && first.front().insertedSize() == second.front().insertedSize();
}

}  // namespace

void EditHistory::clear()
{
    steps_.clear();
    applied_ = 0;
    open_.clear();
    ids_.clear();
    lastCommitMadeStep_ = false;
}

std::optional<std::uint64_t> EditHistory::state() const
{
    if (openHasEffect())
        return std::nullopt;
    return applied_ > 0 ? ids_[applied_ - 1] : 0;
}

void EditHistory::record(Pos pos, std::span<const std::uint8_t> removed, std::span<const std::uint8_t> inserted)
{
    if (!mergeOneByte(pos, removed, inserted))
        open_.push_back({pos, ImageBytes(removed.begin(), removed.end()), ImageBytes(inserted.begin(), inserted.end())});
}

void EditHistory::record(Pos pos, ImageBytes removed, ImageBytes inserted)
{
    if (!mergeOneByte(pos, removed, inserted))
        open_.push_back({pos, std::move(removed), std::move(inserted)});
}

void EditHistory::recordInImage(Pos pos, ImageBytes removed)
{
    Change change{pos, std::move(removed), {}};
    change.insertedInImage = true;
    open_.push_back(std::move(change));
}

bool EditHistory::mergeOneByte(Pos pos, std::span<const std::uint8_t> removed, std::span<const std::uint8_t> inserted)
{
    return removed.size() == 1 && inserted.size() == 1 && mergeByte(pos, removed[0], inserted[0]);
}

// A field written byte by byte, a row typed along, a byte written twice: the byte
// joins the overwrite that already holds it (which keeps its first old value), or
// else extends the latest overwrite that ends just before it. Changes before the
// step's last change of length count positions differently and are not searched.
// So each byte is held by one change at most, and a step that leaves every byte
// as it was has no change with an effect. Only the latest changes are searched, so
// that a step of many scattered writes does not slow down with its length.
bool EditHistory::mergeByte(Pos pos, std::uint8_t removed, std::uint8_t inserted)
{
    Change* adjoining = nullptr;
    const auto searched = open_.rbegin() + static_cast<std::ptrdiff_t>(std::min(open_.size(), mergeSearchDepth));
    for (auto c = open_.rbegin(); c != searched && c->overwrite(); ++c) {
        const std::int64_t offset = std::int64_t{pos} - c->pos;
        const auto size = static_cast<std::int64_t>(c->insertedSize());
        if (offset >= 0 && offset < size) {
            if (!c->insertedInImage)  // else the image holds the new byte already
                c->inserted[static_cast<std::size_t>(offset)] = inserted;
            return true;
        }
        if (offset == size && !adjoining)
            adjoining = &*c;
    }
    if (!adjoining)
        return false;
    adjoining->removed.push_back(removed);
    if (!adjoining->insertedInImage)
        adjoining->inserted.push_back(inserted);
    return true;
}

bool EditHistory::openHasEffect() const
{
    return std::any_of(open_.begin(), open_.end(), [](const Change& c) { return c.hasEffect(); });
}

void EditHistory::commit(StepJoin how)
{
    std::erase_if(open_, [](const Change& c) { return !c.hasEffect(); });
    const bool joinable = std::exchange(lastCommitMadeStep_, false);
    if (open_.empty())
        return;
    if (how == StepJoin::Previous && applied_ < steps_.size())
        keepRedoAfter(open_);
    else {
        steps_.resize(applied_);
        ids_.resize(applied_);
    }
    join(how, joinable);
    open_.clear();
}

void EditHistory::join(StepJoin how, bool joinable)
{
    auto singleByte = [](const Step& s) {
        return s.size() == 1 && s.front().overwrite() && s.front().insertedSize() == 1;
    };
    // The first digit typed in insert mode makes a new byte.
    auto singleByteOrNewByte = [&](const Step& s) {
        return singleByte(s) || (s.size() == 1 && s.front().removed.empty() && s.front().insertedSize() == 1);
    };
    // A step joined to the one before changes the state that one led to.
    auto joinsPrevious = [this] { ids_[applied_ - 1] = nextId_++; };
    if (applied_ > 0 && how == StepJoin::Previous) {
        joinsPrevious();
        Step& previous = steps_[applied_ - 1];
        previous.insert(previous.end(), std::make_move_iterator(open_.begin()), std::make_move_iterator(open_.end()));
        return;
    }
    auto joinsLast = [&](const Step& last) {
        switch (how) {
        case StepJoin::SameByte:
            // Only a digit right after the one that made the step joins it.
            return joinable && singleByte(open_) && singleByteOrNewByte(last) && last.front().pos == open_.front().pos;
        case StepJoin::SameField: return sameRun(last, open_);
        case StepJoin::Separate:
        case StepJoin::Previous: break;
        }
        return false;
    };
    if (applied_ > 0 && joinsLast(steps_[applied_ - 1])) {
        joinsPrevious();
        Change& previous = steps_[applied_ - 1].front();
        previous.inserted = open_.front().inserted;
        previous.insertedInImage = open_.front().insertedInImage;
        if (!previous.hasEffect()) {  // the bytes are back to what they were: no step at all
            steps_.pop_back();
            ids_.pop_back();
            --applied_;
        }
        return;
    }
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(applied_), std::move(open_));
    ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(applied_), nextId_++);
    ++applied_;
    lastCommitMadeStep_ = true;
}

// The step to redo was recorded from the bytes before `written` (a checksum a
// save stored after an undo): it first puts those bytes back, so that it leads
// to the state it led to, and its undo comes back to the bytes as written.
void EditHistory::keepRedoAfter(const Step& written)
{
    Step back;
    for (auto c = written.rbegin(); c != written.rend(); ++c)
        back.push_back({c->pos, c->inserted, c->removed});
    Step& next = steps_[applied_];
    next.insert(next.begin(), std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
}

Step* EditHistory::takeUndo()
{
    commit();
    lastCommitMadeStep_ = false;
    return applied_ > 0 ? &steps_[--applied_] : nullptr;
}

Step* EditHistory::takeRedo()
{
    commit();
    lastCommitMadeStep_ = false;
    return applied_ < steps_.size() ? &steps_[applied_++] : nullptr;
}

}  // namespace sorvane
