// The hit marks answer exactly as one flag per byte would, without holding one.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "search/hitmarks.h"

using namespace sorvane;

namespace {

// Collects every marked position from -2 up to upTo - 1. Starting at -2 checks that negative
// positions never read as marked. Passing an upTo beyond the reset size, such as 2048 for 1024,
// checks that bytes past the end never read as marked either.
std::vector<Pos> markedBytes(const HitMarks& marks, Pos upTo)
{
    std::vector<Pos> bytes;
    for (Pos p = -2; p < upTo; ++p)
        if (marks.marked(p))
            bytes.push_back(p);
    return bytes;
}

// The plain way: one flag per byte, as the hex window kept them before.
struct FlagArray {
    std::vector<bool> flags;
    // Writes `on` over the run [start, start + length) for each position, clipped below at 0 and
    // above at flags.size(). A length of 0 writes nothing. Later writes overwrite earlier ones, so
    // unmarking one hit clears bytes that another hit also covers.
    void set(std::span<const Pos> positions, Pos length, bool on)
    {
        for (Pos start : positions)
            for (Pos p = std::max<Pos>(start, 0); p < start + length && p < Pos(flags.size()); ++p)
                flags[std::size_t(p)] = on;
    }
    // Any position outside the flags, negative or past the end, reads as unmarked.
    bool marked(Pos p) const { return p >= 0 && p < Pos(flags.size()) && flags[std::size_t(p)]; }
};

}  // namespace

TEST(HitMarks, MarksEachHitsBytesBelowTheLength)
{
    HitMarks marks;
    marks.reset(1024);
    // Both hits at 6 cover 6 and 7, so the repeat adds no bytes and the order of the positions
    // does not matter.
    marks.mark(std::vector<Pos>{300, 6, 6}, 2);  // any order, repeats allowed
    EXPECT_EQ(markedBytes(marks, 2048), (std::vector<Pos>{6, 7, 300, 301}));
    // 1022 with length 4 covers 1022 to 1025, but only 1022 and 1023 exist in 1024 bytes. -1
    // covers -1 to 2, of which 0 to 2 are kept.
    marks.mark(std::vector<Pos>{1022, -1}, 4);  // cut at both ends
    EXPECT_EQ(markedBytes(marks, 2048), (std::vector<Pos>{0, 1, 2, 6, 7, 300, 301, 1022, 1023}));
    marks.mark(std::vector<Pos>{50}, 0);
    EXPECT_FALSE(marks.marked(50));
}

TEST(HitMarks, UnmarkingClearsAHitsBytesEvenWhereAnotherHitCoversThem)
{
    HitMarks marks;
    marks.reset(64);
    // The hits at 10, 11 and 12, each 2 long, together cover 10 to 13.
    marks.mark(std::vector<Pos>{10, 11, 12, 30}, 2);  // 10..13 overlap
    // Clears 11 and 12 even though the hits at 10 and 12 still cover them, which leaves only 10
    // and 13 of that run.
    marks.unmark(std::vector<Pos>{11}, 2);
    EXPECT_EQ(markedBytes(marks, 64), (std::vector<Pos>{10, 13, 30, 31}));
    marks.mark(std::vector<Pos>{11}, 1);  // a later marking wins again
    EXPECT_EQ(markedBytes(marks, 64), (std::vector<Pos>{10, 11, 13, 30, 31}));
    // Clearing drops every mark but keeps the size of 64.
    marks.clear();
    EXPECT_EQ(marks.size(), 64);
    EXPECT_TRUE(markedBytes(marks, 64).empty());
}

TEST(HitMarks, FlagsCutByResizingStayGoneWhenItGrowsAgain)
{
    HitMarks marks;
    marks.mark(std::vector<Pos>{0}, 1);  // no flags yet: nothing is marked
    EXPECT_FALSE(marks.marked(0));
    marks.reset(10);
    marks.mark(std::vector<Pos>{6}, 2);
    // Shrinking to 7 drops byte 7. Growing back to 20 brings it back unmarked, so only 6 survives.
    marks.resize(7);
    marks.resize(20);
    EXPECT_EQ(markedBytes(marks, 20), (std::vector<Pos>{6}));
    marks.mark(std::vector<Pos>{12}, 2);  // the new flags take marks
    EXPECT_EQ(markedBytes(marks, 20), (std::vector<Pos>{6, 12, 13}));
}

// Random runs of every operation, checked byte for byte against the flags.
TEST(HitMarks, AgreesWithOneFlagPerByte)
{
    // The fixed seed makes a failing run repeat exactly, and the message names the run, step and
    // byte.
    std::mt19937 random(14);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int run = 0; run < 2000; ++run) {
        HitMarks marks;
        FlagArray model;
        for (int step = 0; step < 12; ++step) {
            // Up to 4 positions from -4 to 39, lengths from 0 to 4 and sizes from 0 to 39, so hits
            // often cross both ends and lengths of 0 occur.
            std::vector<Pos> positions(std::size_t(pick(5)));
            for (Pos& p : positions)
                p = pick(44) - 4;
            const Pos length = pick(5);
            switch (pick(5)) {
            case 0:
                marks.reset(pick(40));
                model.flags.assign(std::size_t(marks.size()), false);
                break;
            case 1:
                marks.clear();
                model.flags.assign(model.flags.size(), false);
                break;
            case 2:
                marks.resize(pick(40));
                model.flags.resize(std::size_t(marks.size()), false);
                break;
            case 3:
                marks.mark(positions, length);
                model.set(positions, length, true);
                break;
            default:
                marks.unmark(positions, length);
                model.set(positions, length, false);
                break;
            }
            // -2 to 47 covers every possible size of up to 39 bytes, plus positions on both sides
            // of it.
            for (Pos p = -2; p < 48; ++p)
                ASSERT_EQ(marks.marked(p), model.marked(p)) << "run " << run << ", step " << step << ", byte " << p;
        }
    }
}
