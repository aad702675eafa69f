// The edit history of the image store: undo and redo give back exact bytes and
// lengths and tell what changed, and which edits make one step.

#include "image/bytestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "fields/clocks.h"
#include "historyhelpers.h"
#include "image/imageops.h"
#include "support/biosbuilder.h"
#include "support/imagecontents.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

// ---- one action, taken back and done again ------------------------------------------

struct ActionCase {
    const char* name;
    std::function<void(ByteStore&)> act;
    ByteRange undone;  // what undo reports
    ByteRange redone;  // what redo reports
};

class UndoRedo : public ::testing::TestWithParam<ActionCase> {};

TEST_P(UndoRedo, GiveBackTheExactBytesLengthAndMarksAndTellWhatChanged)
{
    const Bytes file = BiosBuilder(1024).bytes();
    ByteStore s;
    s.load(file);
    GetParam().act(s);
    s.commitStep();
    s.refreshChangedMarks();
    const Bytes after = allBytes(s);
    const std::vector<Pos> marksAfter = markedPositions(s);
    ASSERT_NE(after, file);

    EXPECT_EQ(s.undo(), GetParam().undone);
    EXPECT_EQ(allBytes(s), file);
    EXPECT_TRUE(markedPositions(s).empty());
    EXPECT_FALSE(s.hasUnsavedChanges());
    EXPECT_FALSE(s.canUndo());
    EXPECT_EQ(s.undo(), std::nullopt);

    EXPECT_EQ(s.redo(), GetParam().redone);
    EXPECT_EQ(allBytes(s), after);
    EXPECT_EQ(markedPositions(s), marksAfter);
    EXPECT_TRUE(s.hasUnsavedChanges());
    EXPECT_FALSE(s.canRedo());
    EXPECT_EQ(s.redo(), std::nullopt);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoRedo,
    ::testing::Values(
        ActionCase{"oneByte", [](ByteStore& s) { s.writeByte(70, 0x5A); }, {70, 1}, {70, 1}},
        // The PLL setting at 184..185 and the clock at 187..188 are one pick.
        ActionCase{"clockPick", [](ByteStore& s) { writeClock(s, coreClockPos, 215); }, {184, 5}, {184, 5}},  // 300 MHz
        ActionCase{"acrossAWordEdge", [](ByteStore& s) { writeHex(s, "AABBCCDD", 62); }, {62, 4}, {62, 4}},
        ActionCase{"insert", [](ByteStore& s) { s.insertBytes(100, threeBytes); }, {100, 924}, {100, 927}},
        ActionCase{"removeAtTheEnd", [](ByteStore& s) { s.removeBytes(1022, 2); }, {1022, 2}, {1022, 0}},
        ActionCase{"grow", [](ByteStore& s) { s.setByteCount(1034); }, {1024, 0}, {1024, 10}},
        ActionCase{"shrink", [](ByteStore& s) { s.setByteCount(1000); }, {1000, 24}, {1000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UndoRedo, WalkBackAndForthThroughWritesInsertsAndRemoves)
{
    const Bytes file = patterned(3 * 4096 + 100);
    ByteStore s;
    s.load(file);
    std::vector<Bytes> states{file};
    const std::vector<std::function<void()>> actions{
        [&] { s.writeByte(4095, 1); },
        [&] { writeHex(s, "0102030405", 4094); },
        [&] { s.insertBytes(10, threeBytes); },
        [&] { s.writeByte(5000, 2); },
        [&] { s.removeBytes(4000, 200); },
        [&] { s.setByteCount(s.byteCount() + 64); },
        [&] { s.writeByte(s.byteCount() - 1, 3); },
    };
    for (const auto& act : actions) {
        act();
        s.commitStep();
        states.push_back(allBytes(s));
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(s.undo()) << i;
        ASSERT_EQ(allBytes(s), states[i - 1]) << i;
        EXPECT_EQ(markedPositions(s), differingPositions(states[i - 1], file)) << i;
    }
    EXPECT_FALSE(s.canUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(s.redo()) << i;
        ASSERT_EQ(allBytes(s), states[i]) << i;
        EXPECT_EQ(markedPositions(s), differingPositions(states[i], file)) << i;
    }
    EXPECT_EQ(s.referenceCopy(), file);
}

// ---- what makes one step ------------------------------------------------------------

TEST(History, OneStepPerAction)
{
    ByteStore s;
    s.load({0, 1, 2, 3, 4, 5});
    EXPECT_FALSE(s.canUndo());

    s.writeByte(1, 9);
    s.writeByte(4, 9);
    s.commitStep();
    s.commitStep();  // an empty step records nothing
    s.writeByte(2, 9);
    s.writeByte(2, 2);  // written back within its own action: nothing to take back
    s.commitStep();
    ASSERT_TRUE(s.undo());
    EXPECT_THAT(s.bytes(), ElementsAre(0, 1, 2, 3, 4, 5));  // both writes of the first action
    EXPECT_FALSE(s.canUndo());

    // Undo closes a step still open, so an action the caller did not close is not lost.
    s.redo();
    s.writeByte(0, 7);
    EXPECT_TRUE(s.canUndo());
    s.undo();
    EXPECT_THAT(s.bytes(), ElementsAre(0, 9, 2, 3, 9, 5));

    // A new action after an undo drops what could be redone.
    EXPECT_TRUE(s.canRedo());
    s.writeByte(5, 8);
    EXPECT_FALSE(s.canRedo());
    s.commitStep();
    EXPECT_EQ(s.redo(), std::nullopt);
    EXPECT_THAT(s.bytes(), ElementsAre(0, 9, 2, 3, 9, 8));
}

TEST(History, TheSecondHexDigitJoinsTheFirstOnlyInTheSameByte)
{
    ByteStore s;
    s.load({0x11, 0x22, 0x33});
    s.writeByte(0, 0xA1);
    s.commitStep();
    s.writeByte(0, 0xAB);
    s.commitStep(StepJoin::SameByte);
    s.writeByte(1, 0xC2);
    s.commitStep(StepJoin::SameByte);  // another byte: a step of its own
    s.undo();
    EXPECT_THAT(s.bytes(), ElementsAre(0xAB, 0x22, 0x33));
    s.undo();
    EXPECT_THAT(s.bytes(), ElementsAre(0x11, 0x22, 0x33));
    EXPECT_FALSE(s.canUndo());

    // Two digits that give the byte its old value back leave no step at all.
    s.writeByte(2, 0x43);
    s.commitStep();
    s.writeByte(2, 0x33);
    s.commitStep(StepJoin::SameByte);
    EXPECT_FALSE(s.canUndo());

    // 12 typed over a byte, then 15 over it again: the first digit of 15 leaves the
    // byte as it was and makes no step, so the second one makes a step of its own
    // instead of joining the 12.
    s.writeByte(1, 0x12);
    s.commitStep();
    s.writeByte(1, 0x12);
    s.commitStep();
    s.writeByte(1, 0x15);
    s.commitStep(StepJoin::SameByte);
    s.undo();
    EXPECT_THAT(s.bytes(), ElementsAre(0x11, 0x12, 0x33));
    // Nor does a second digit join a step that was undone and done again.
    s.redo();
    s.writeByte(1, 0x1F);
    s.commitStep(StepJoin::SameByte);
    s.undo();
    EXPECT_THAT(s.bytes(), ElementsAre(0x11, 0x15, 0x33));
}

// The digits typed into one ID field rewrite the same two bytes: joined with
// StepJoin::SameField they are one step; other bytes or another length are not.
TEST(History, DigitsTypedIntoOneFieldAreOneStep)
{
    ByteStore s;
    s.load({0xCA, 0x18, 0x00, 0x00});
    auto writeId = [&s](Pos pos, std::uint8_t low, std::uint8_t high, StepJoin join) {
        s.writeBytes(pos, std::array<std::uint8_t, 2>{low, high});
        s.commitStep(join);
    };
    writeId(0, 0x01, 0x00, StepJoin::Separate);  // "1"
    writeId(0, 0x12, 0x00, StepJoin::SameField);  // "12": the high byte keeps its value
    writeId(0, 0x23, 0x01, StepJoin::SameField);  // "123"
    writeId(2, 0x05, 0x00, StepJoin::SameField);  // the other field: a step of its own
    s.undo();
    EXPECT_THAT(allBytes(s), ElementsAre(0x23, 0x01, 0x00, 0x00));
    s.undo();
    EXPECT_THAT(allBytes(s), ElementsAre(0xCA, 0x18, 0x00, 0x00));
    EXPECT_FALSE(s.canUndo());
    s.redo();
    EXPECT_THAT(allBytes(s), ElementsAre(0x23, 0x01, 0x00, 0x00));

    // A write of other bytes, or of more or fewer, is no digit of the field.
    s.writeByte(0, 0x77);
    s.commitStep(StepJoin::SameField);
    const std::uint8_t inserted = 0x66;
    s.insertBytes(0, std::span(&inserted, 1));
    s.commitStep(StepJoin::SameField);
    s.undo();
    EXPECT_THAT(allBytes(s), ElementsAre(0x77, 0x01, 0x00, 0x00));
    s.undo();
    EXPECT_THAT(allBytes(s), ElementsAre(0x23, 0x01, 0x00, 0x00));

    // Digits that bring the old ID back leave no step at all.
    writeId(0, 0x01, 0x00, StepJoin::Separate);
    writeId(0, 0x23, 0x01, StepJoin::SameField);
    EXPECT_THAT(allBytes(s), ElementsAre(0x23, 0x01, 0x00, 0x00));
    s.undo();
    EXPECT_THAT(allBytes(s), ElementsAre(0xCA, 0x18, 0x00, 0x00));
    EXPECT_FALSE(s.canUndo());
}

// In insert mode the first digit makes a new byte and the second completes it:
// one undo takes the byte away, one redo brings it back whole.
TEST(History, TheSecondHexDigitJoinsTheByteTheFirstInserted)
{
    ByteStore s;
    s.load({0x11, 0x22});
    const std::uint8_t first = 0x10;
    s.insertBytes(1, std::span(&first, 1));
    s.commitStep();
    s.writeByte(1, 0x12);
    s.commitStep(StepJoin::SameByte);
    s.writeByte(0, 0x1F);  // another byte: a step of its own
    s.commitStep(StepJoin::SameByte);
    EXPECT_THAT(allBytes(s), ElementsAre(0x1F, 0x12, 0x22));
    s.undo();
    EXPECT_THAT(allBytes(s), ElementsAre(0x11, 0x12, 0x22));
    EXPECT_EQ(s.undo(), (ByteRange{1, 1}));  // from the byte to the end
    EXPECT_THAT(allBytes(s), ElementsAre(0x11, 0x22));
    EXPECT_FALSE(s.canUndo());
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.redo();
    EXPECT_THAT(allBytes(s), ElementsAre(0x11, 0x12, 0x22));
}

TEST(History, WritesOutsideTheImageAreRefusedAndRecordNothing)
{
    ByteStore s;
    s.load({1, 2});
    EXPECT_THROW(s.writeByte(2, 0), std::out_of_range);
    EXPECT_THROW(s.writeByte(-1, 0), std::out_of_range);
    s.commitStep();
    EXPECT_FALSE(s.canUndo());
    EXPECT_THAT(s.bytes(), ElementsAre(1, 2));
}
