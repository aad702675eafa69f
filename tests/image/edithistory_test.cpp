// The edit history on its own, without an image: what a step holds, how steps
// join, and how the states of the history are named.

#include "image/history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace sorvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

void record(EditHistory& h, Pos pos, Bytes removed, Bytes inserted) { h.record(pos, removed, inserted); }

// One overwritten byte as one step.
void typeByte(EditHistory& h, Pos pos, std::uint8_t was, std::uint8_t now, StepJoin join = StepJoin::Separate)
{
    record(h, pos, {was}, {now});
    h.commit(join);
}

std::size_t undoAll(EditHistory& h)
{
    std::size_t steps = 0;
    while (h.takeUndo())
        ++steps;
    return steps;
}

}  // namespace

TEST(EditHistory, AStepHoldsItsChangesAndIsTakenBackAndDoneAgain)
{
    EditHistory h;
    EXPECT_FALSE(h.canUndo());
    record(h, 4, {1}, {2});
    record(h, 5, {3}, {4});  // the neighbour joins the same change
    record(h, 9, {}, {7, 7});  // an insert
    EXPECT_TRUE(h.canUndo());  // the open step counts
    h.commit();
    const Step* undone = h.takeUndo();
    ASSERT_NE(undone, nullptr);
    ASSERT_EQ(undone->size(), 2u);
    EXPECT_EQ((*undone)[0].pos, 4);
    EXPECT_EQ((*undone)[0].removed, ImageBytes({1, 3}));
    EXPECT_EQ((*undone)[0].inserted, ImageBytes({2, 4}));
    EXPECT_FALSE((*undone)[1].overwrite());
    EXPECT_FALSE(h.canUndo());
    EXPECT_TRUE(h.canRedo());
    EXPECT_EQ(h.takeRedo(), undone);
    EXPECT_EQ(h.takeRedo(), nullptr);
}

TEST(EditHistory, AStepThatLeavesTheBytesAsTheyWereRecordsNothing)
{
    EditHistory h;
    record(h, 0, {1}, {2});
    record(h, 0, {2}, {1});  // the same byte written back
    EXPECT_FALSE(h.canUndo());
    h.commit();
    EXPECT_EQ(h.takeUndo(), nullptr);
}

TEST(EditHistory, ANewStepDropsTheStepsUndoneBeforeIt)
{
    EditHistory h;
    typeByte(h, 0, 0, 1);
    typeByte(h, 1, 0, 1);
    h.takeUndo();
    typeByte(h, 2, 0, 1);
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(undoAll(h), 2u);
}

TEST(EditHistory, StepsJoinOnlyWhereTheJoinSays)
{
    struct Case {
        const char* name;
        void (*second)(EditHistory&);
        std::size_t steps;
    };
    const Case cases[] = {
        {"the second digit of the same byte", [](EditHistory& h) { typeByte(h, 3, 0x10, 0x1A, StepJoin::SameByte); }, 1},
        {"a digit in another byte", [](EditHistory& h) { typeByte(h, 4, 0x00, 0x0A, StepJoin::SameByte); }, 2},
        {"a digit after an undo and a redo",
         [](EditHistory& h) {
             h.takeUndo();
             h.takeRedo();
             typeByte(h, 3, 0x10, 0x1A, StepJoin::SameByte);
         },
         2},
        {"a separate step", [](EditHistory& h) { typeByte(h, 3, 0x10, 0x1A); }, 2},
        {"the checksum after the edit", [](EditHistory& h) { typeByte(h, 9, 0, 5, StepJoin::Previous); }, 1},
        {"the same byte back to its old value",
         [](EditHistory& h) { typeByte(h, 3, 0x10, 0x00, StepJoin::SameByte); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditHistory h;
        typeByte(h, 3, 0x00, 0x10);  // the first digit typed into byte 3
        c.second(h);
        EXPECT_EQ(undoAll(h), c.steps);
    }
}

TEST(EditHistory, TheDigitsOfOneFieldAreOneStep)
{
    EditHistory h;
    record(h, 20, {0, 0}, {0x0A, 0});
    h.commit(StepJoin::SameField);
    record(h, 20, {0x0A, 0}, {0xAB, 0});
    h.commit(StepJoin::SameField);
    record(h, 21, {0}, {1});  // another run of bytes
    h.commit(StepJoin::SameField);
    EXPECT_EQ(undoAll(h), 2u);
}

TEST(EditHistory, StatesAreNamedByTheBytesTheyHold)
{
    EditHistory h;
    EXPECT_EQ(h.state(), 0u);
    typeByte(h, 0, 0, 1);
    const auto one = h.state();
    record(h, 1, {0}, {1});
    EXPECT_EQ(h.state(), std::nullopt);  // an open step with an effect
    h.commit();
    const auto two = h.state();
    EXPECT_NE(one, two);
    h.takeUndo();
    EXPECT_EQ(h.state(), one);
    h.takeRedo();
    EXPECT_EQ(h.state(), two);

    // A step joined to the one before leads to other bytes: a new name.
    typeByte(h, 9, 0, 5, StepJoin::Previous);
    EXPECT_NE(h.state(), two);
    h.clear();
    EXPECT_EQ(h.state(), 0u);
}
