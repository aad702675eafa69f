#pragma once
// The hit marks the hex view draws: which bytes belong to the hits of the results
// list. They behave as one flag per byte over a length of their own, but are kept
// as the sorted hit positions of each marking with the pattern's length and
// answered by binary search, so marking half a million hits, clearing them or
// showing a 256 MiB image costs nothing per byte of the image.

#include <span>
#include <vector>

#include "image/layout.h"

namespace sorvane {

class HitMarks {
public:
    // No marks; there are flags for 0 .. n - 1.
    void reset(Pos n);
    // No marks; the length stays.
    void clear();
    // Sets the flags of pos .. pos + length - 1 for each position, below the length.
    void mark(std::span<const Pos> positions, Pos length);
    // Clears those flags, even where another marked hit covers a byte as well.
    void unmark(std::span<const Pos> positions, Pos length);
    // The flags become n long: those at or past n are gone for good, new ones are clear.
    void resize(Pos n);

    bool marked(Pos pos) const;
    Pos size() const { return size_; }

private:
    // One marking or unmarking: hits of one length, their flags below end.
    struct Layer {
        bool on;
        Pos length;
        Pos end;
        std::vector<Pos> starts;  // sorted
        bool covers(Pos pos) const;
    };

    void add(bool on, std::span<const Pos> positions, Pos length);

    std::vector<Layer> layers_;  // oldest first; the newest that covers a byte decides
    Pos size_ = 0;
};

}  // namespace sorvane
