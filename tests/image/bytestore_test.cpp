#include "image/bytestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include "support/casename.h"
#include "support/imagecontents.h"

using namespace sorvane;
using sorvane::test::markedPositions;

TEST(ByteStore, ResizeCutsOrAppendsZerosAndDropsMarksPastTheEnd)
{
    ByteStore s;
    s.assign({1, 2, 3, 4});
    s.setByteChanged(1, true);
    s.setByteChanged(3, true);
    s.setByteCount(2);
    EXPECT_EQ(s.byteCount(), 2);
    EXPECT_TRUE(s.isByteChanged(1));
    s.setByteCount(100);
    EXPECT_EQ(s.readByte(3), 0);
    EXPECT_FALSE(s.isByteChanged(3));
    EXPECT_TRUE(s.isByteChanged(1));
}

TEST(ByteStore, AssignReplacesContentAndDropsEveryMark)
{
    ByteStore s;
    s.assign(std::vector<std::uint8_t>(130, 1));
    s.setByteChanged(0, true);
    s.setByteChanged(129, true);
    s.assign({5, 6});
    EXPECT_EQ(s.byteCount(), 2);
    EXPECT_FALSE(s.anyMarked());
    s.setByteCount(200);
    for (Pos p = 0; p < 200; ++p)
        ASSERT_FALSE(s.isByteChanged(p)) << p;
}

TEST(ByteStore, ShrinkingForgetsMarksPastTheNewEnd)
{
    // A mark cut off by a shrink must not come back, nor count as a mark.
    for (Pos cut : {2, 63, 64, 65, 100}) {
        ByteStore s;
        s.setByteCount(130);
        s.setByteChanged(cut, true);
        s.setByteChanged(129, true);
        s.setByteCount(cut);
        EXPECT_FALSE(s.anyMarked()) << cut;
        s.setByteCount(130);
        EXPECT_FALSE(s.isByteChanged(cut)) << cut;
        EXPECT_FALSE(s.isByteChanged(129)) << cut;
    }
}

TEST(ByteStore, ResizeToNegativeLengthIsRefused)
{
    ByteStore s;
    s.assign({1, 2});
    EXPECT_THROW(s.setByteCount(-1), std::invalid_argument);
    EXPECT_EQ(s.byteCount(), 2);
}

TEST(ByteStore, MarksOutsideTheImageAreIgnored)
{
    ByteStore s;
    s.assign({1, 2});
    s.setByteChanged(-1, true);
    s.setByteChanged(2, true);
    EXPECT_FALSE(s.anyMarked());
    EXPECT_FALSE(s.isByteChanged(-1));
    EXPECT_FALSE(s.isByteChanged(2));
}

TEST(ByteStore, InsertModeReportsNoMarks)
{
    ByteStore s;
    s.assign({1, 2, 3});
    s.setByteChanged(1, true);
    s.setInsertMode(true);
    EXPECT_FALSE(s.isByteChanged(1));
    EXPECT_FALSE(s.anyMarked());
    s.setInsertMode(false);
    EXPECT_TRUE(s.isByteChanged(1));
}

struct HoldsCase {
    Pos pos;
    Pos len;
    bool inside;
};
class ByteStoreHolds : public ::testing::TestWithParam<HoldsCase> {};
TEST_P(ByteStoreHolds, TellsWhetherARangeLiesWhollyInside)
{
    ByteStore s;
    s.setByteCount(10);
    EXPECT_EQ(s.holds(GetParam().pos, GetParam().len), GetParam().inside);
}
INSTANTIATE_TEST_SUITE_P(Cases, ByteStoreHolds,
                         ::testing::Values(HoldsCase{0, 10, true}, HoldsCase{9, 1, true}, HoldsCase{10, 0, true},
                                           HoldsCase{9, 2, false}, HoldsCase{10, 1, false},
                                           HoldsCase{-1, 1, false}, HoldsCase{0, -1, false},
                                           HoldsCase{1, 0x7FFFFFFF, false},
                                           HoldsCase{0x7FFFFFFF, 0x7FFFFFFF, false}),
                         [](const auto& info) { return sorvane::test::caseName("pos" + std::to_string(info.param.pos) + "_len" + std::to_string(info.param.len)); });

TEST(ByteStore, ChangesOfLengthAndStepsBackOrForwardTellTheObserver)
{
    ByteStore s;
    int calls = 0;
    s.setChangeObserver([&] { ++calls; });
    s.assign({1, 2, 3});
    const std::vector<std::uint8_t> data{8, 9};
    s.insertBytes(1, data);
    EXPECT_THAT(s.bytes(), ::testing::ElementsAre(1, 8, 9, 2, 3));
    s.insertBytes(5, data);  // at the end
    s.removeBytes(0, 2);
    EXPECT_THAT(s.bytes(), ::testing::ElementsAre(9, 2, 3, 8, 9));
    s.setByteCount(1);
    EXPECT_EQ(calls, 5);

    EXPECT_THROW(s.insertBytes(2, data), std::out_of_range);
    EXPECT_THROW(s.insertBytes(-1, data), std::out_of_range);
    EXPECT_THROW(s.removeBytes(0, 2), std::out_of_range);
    EXPECT_THAT(s.bytes(), ::testing::ElementsAre(9));
    EXPECT_EQ(calls, 5);

    // An undo or redo that keeps the length still changes bytes under a view.
    s.writeByte(0, 7);
    s.commitStep();
    EXPECT_EQ(calls, 5);
    s.undo();
    s.redo();
    EXPECT_EQ(calls, 7);
}

TEST(ByteStore, InsertingItsOwnBytesCopiesThemFirst)
{
    // Spare capacity makes the vector shift in place, under the view being copied.
    ByteStore s;
    s.assign({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    s.setByteCount(4);
    s.insertBytes(1, s.bytes().subspan(2, 2));
    EXPECT_THAT(s.bytes(), ::testing::ElementsAre(1, 3, 4, 2, 3, 4));
    s.insertBytes(6, s.bytes());
    EXPECT_THAT(s.bytes(), ::testing::ElementsAre(1, 3, 4, 2, 3, 4, 1, 3, 4, 2, 3, 4));
}


TEST(ByteStore, MarksFollowTheReferenceAcrossStretchEdges)
{
    // Three 4 KiB stretches and a tail shorter than one 64-byte word: changes inside
    // a stretch, on both sides of each stretch edge, in the tail and on the last byte.
    const std::size_t n = 3 * 4096 + 37;
    std::vector<std::uint8_t> file(n);
    for (std::size_t p = 0; p < n; ++p)
        file[p] = static_cast<std::uint8_t>(p * 13 + 5);
    ByteStore s;
    s.load(file);
    const std::vector<Pos> changed{0, 63, 64, 700, 4095, 4096, 8191, 8192, 12287, 12288, 12300, 12324};
    for (Pos p : changed)
        s.writeByte(p, static_cast<std::uint8_t>(~s.readByte(p)));
    s.setByteChanged(5000, true);  // a stale mark on a byte that equals the file
    s.refreshChangedMarks();
    EXPECT_EQ(markedPositions(s), changed);

    // Writing the file's value back clears the mark, even alone in its stretch.
    s.writeByte(8192, file[8192]);
    s.writeByte(4095, file[4095]);
    s.refreshChangedMarks();
    EXPECT_THAT(markedPositions(s), ::testing::ElementsAre(0, 63, 64, 700, 4096, 8191, 12287, 12288, 12300, 12324));
}

TEST(ByteStore, LeavingInsertModeAndRemovingKeepEveryDifferenceMarked)
{
    ByteStore s;
    s.load({10, 11, 12, 13, 14, 15});
    s.writeByte(4, 99);  // an earlier pick
    s.refreshChangedMarks();
    ASSERT_THAT(markedPositions(s), ::testing::ElementsAre(4));

    // Insert, type a byte, take it back out, leave insert mode: the pick is still marked.
    s.setInsertMode(true);
    const std::vector<std::uint8_t> typed{7};
    s.insertBytes(1, typed);
    EXPECT_TRUE(markedPositions(s).empty());  // no marks are shown in insert mode
    s.removeBytes(1, 1);
    s.setInsertMode(false);
    EXPECT_THAT(markedPositions(s), ::testing::ElementsAre(4));

    // A removal outside insert mode (Ctrl+Delete) shifts the bytes: every moved byte
    // that now differs from the file is marked.
    s.removeBytes(0, 1);
    EXPECT_THAT(s.bytes(), ::testing::ElementsAre(11, 12, 13, 99, 15));
    EXPECT_THAT(markedPositions(s), ::testing::ElementsAre(0, 1, 2, 3, 4));

    // A mark past the end of the file has nothing to compare with: an insert or a
    // removal anywhere drops it with the rest.
    s.setByteCount(8);
    s.setByteChanged(6, true);
    s.insertBytes(7, typed);
    EXPECT_FALSE(s.isByteChanged(6));
}

TEST(ByteStore, HandsOutTheBytesWrittenSinceItWasLastAsked)
{
    ByteStore store;
    store.load(std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(store.takeWrittenRange(), (ByteRange{0, 100}));  // a new image: all of it
    EXPECT_EQ(store.takeWrittenRange(), std::nullopt);
    store.writeByte(40, 1);
    store.writeByte(20, 1);
    store.writeByte(30, 0);  // the value it had: nothing written
    store.commitStep();
    EXPECT_EQ(store.takeWrittenRange(), (ByteRange{20, 21}));
    store.undo();
    EXPECT_EQ(store.takeWrittenRange(), (ByteRange{20, 21}));
    store.insertBytes(90, std::vector<std::uint8_t>{7});  // bytes moved: to the end
    EXPECT_EQ(store.takeWrittenRange(), (ByteRange{90, 11}));
}

// The write count tells a view whether anything was written since it last looked:
// each write, move, load, undo and redo counts; reading and a write of the value
// a byte holds do not.
TEST(ByteStore, WriteCountGrowsWithWritesOnly)
{
    ByteStore store;
    store.load(std::vector<std::uint8_t>(100, 0));
    std::uint64_t seen = store.writeCount();
    const auto wroteSince = [&] { return std::exchange(seen, store.writeCount()) != store.writeCount(); };
    EXPECT_FALSE(wroteSince());
    store.readByte(5);
    store.writeByte(30, 0);
    EXPECT_FALSE(wroteSince());
    store.writeByte(30, 9);
    EXPECT_TRUE(wroteSince());
    store.commitStep();
    store.undo();
    EXPECT_TRUE(wroteSince());
    store.redo();
    EXPECT_TRUE(wroteSince());
    store.removeBytes(0, 1);
    EXPECT_TRUE(wroteSince());
    store.load(std::vector<std::uint8_t>(10, 0));
    EXPECT_TRUE(wroteSince());
}
