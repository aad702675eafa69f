#include "image/history.h"

#include <algorithm>

namespace sorvane {

void EditHistory::clear()
{
    steps_.clear();
    applied_ = 0;
    open_.clear();
}

void EditHistory::record(Pos pos, std::span<const std::uint8_t> removed, std::span<const std::uint8_t> inserted)
{
    const bool overwrite = removed.size() == inserted.size();
    if (overwrite && !open_.empty() && open_.back().overwrite()) {
        // Typing along a row or writing a field byte by byte: extend the last change.
        Change& last = open_.back();
        const auto lastEnd = static_cast<std::int64_t>(last.pos) + static_cast<std::int64_t>(last.removed.size());
        if (pos >= last.pos && pos <= lastEnd) {
            for (std::size_t i = 0; i < inserted.size(); ++i) {
                const auto at = static_cast<std::size_t>(pos - last.pos) + i;
                if (at < last.inserted.size()) {
                    last.inserted[at] = inserted[i];
                } else {
                    last.removed.push_back(removed[i]);
                    last.inserted.push_back(inserted[i]);
                }
            }
            return;
        }
    }
    open_.push_back({pos, {removed.begin(), removed.end()}, {inserted.begin(), inserted.end()}});
}

bool EditHistory::openHasEffect() const
{
    return std::any_of(open_.begin(), open_.end(), [](const Change& c) { return c.hasEffect(); });
}

void EditHistory::commit(StepJoin how)
{
    std::erase_if(open_, [](const Change& c) { return !c.hasEffect(); });
    if (open_.empty())
        return;
    steps_.resize(applied_);
    join(how);
    open_.clear();
}

void EditHistory::join(StepJoin how)
{
    auto singleByte = [](const Step& s) {
        return s.size() == 1 && s.front().overwrite() && s.front().inserted.size() == 1;
    };
    if (applied_ > 0 && how == StepJoin::Previous) {
        Step& previous = steps_[applied_ - 1];
        previous.insert(previous.end(), std::make_move_iterator(open_.begin()), std::make_move_iterator(open_.end()));
        return;
    }
    if (applied_ > 0 && how == StepJoin::SameByte && singleByte(open_) && singleByte(steps_[applied_ - 1]) &&
        steps_[applied_ - 1].front().pos == open_.front().pos) {
        Change& previous = steps_[applied_ - 1].front();
        previous.inserted = open_.front().inserted;
        if (!previous.hasEffect()) {  // the byte is back to what it was: no step at all
            steps_.pop_back();
            --applied_;
        }
        return;
    }
    steps_.push_back(std::move(open_));
    ++applied_;
}

const Step* EditHistory::takeUndo()
{
    commit();
    return applied_ > 0 ? &steps_[--applied_] : nullptr;
}

const Step* EditHistory::takeRedo()
{
    commit();
    return applied_ < steps_.size() ? &steps_[applied_++] : nullptr;
}

}  // namespace sorvane
