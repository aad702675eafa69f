// Unsaved changes of the image store: whether the bytes differ from the file as
// last loaded or saved, also after edits that moved bytes and a save among them.

#include "image/bytestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "historyhelpers.h"
#include "support/biosbuilder.h"
#include "support/imagecontents.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

// ---- unsaved changes ------------------------------------------------------------------

TEST(UnsavedChanges, CompareTheBytesWithTheFileAsLastLoadedOrSaved)
{
    ByteStore s;
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.load({1, 2, 3, 4});
    EXPECT_FALSE(s.hasUnsavedChanges());

    s.writeByte(1, 7);
    s.commitStep();
    EXPECT_TRUE(s.hasUnsavedChanges());
    s.writeByte(1, 2);  // the old value written back
    s.commitStep();
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.undo();
    EXPECT_TRUE(s.hasUnsavedChanges());
    s.undo();  // back where the file was
    EXPECT_FALSE(s.hasUnsavedChanges());

    s.redo();
    s.markSaved();  // the file now holds 1 7 3 4
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.undo();
    EXPECT_TRUE(s.hasUnsavedChanges());
    s.redo();
    EXPECT_FALSE(s.hasUnsavedChanges());

    // A byte inserted and removed again leaves the contents as saved.
    s.insertBytes(2, threeBytes);
    s.commitStep();
    EXPECT_TRUE(s.hasUnsavedChanges());
    s.removeBytes(2, 3);
    s.commitStep();
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.setByteCount(3);
    EXPECT_TRUE(s.hasUnsavedChanges());
    s.setByteCount(4);  // the cut byte comes back as zero, not as 4
    EXPECT_TRUE(s.hasUnsavedChanges());
    s.writeByte(3, 4);
    EXPECT_FALSE(s.hasUnsavedChanges());

    // The marks keep comparing with the file as loaded, not as saved.
    s.refreshChangedMarks();
    EXPECT_THAT(markedPositions(s), ElementsAre(1));
}

// Bytes that move are compared with the saved file only once the length matches it
// again, and not at all when the history leads back to the file: each case ends
// with the length of the file and is checked against a comparison of the whole image.
struct UnsavedCase {
    const char* name;
    std::function<void(ByteStore&, Bytes& file)> act;  // `file` follows each save
    bool unsaved;
};

class UnsavedAfterMoves : public ::testing::TestWithParam<UnsavedCase> {};

TEST_P(UnsavedAfterMoves, AgreeWithAComparisonOfTheWholeImage)
{
    Bytes file = patterned((std::size_t{2} << 20) + 77);
    for (const bool inserting : {false, true}) {
        ByteStore s;
        s.load(file);
        Bytes saved = file;
        s.setInsertMode(inserting);
        GetParam().act(s, saved);
        EXPECT_EQ(s.hasUnsavedChanges(), GetParam().unsaved) << "insert mode " << inserting;
        EXPECT_EQ(s.hasUnsavedChanges(), allBytes(s) != saved) << "insert mode " << inserting;
    }
}

namespace {
const std::vector<std::uint8_t> oneByte{0x5A};
const Pos nearTheEnd = (2 << 20) + 70;
void save(ByteStore& s, Bytes& file)
{
    s.markSaved();
    file = allBytes(s);
}
void step(ByteStore& s, const std::function<void()>& act)
{
    act();
    s.commitStep();
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsavedAfterMoves,
    ::testing::Values(
        UnsavedCase{"insertUndone", [](ByteStore& s, Bytes&) {
                        step(s, [&] { s.insertBytes(0x400, oneByte); });
                        s.undo();
                    }, false},
        // Undone back to a state counted before: its count comes back, exact enough
        // that writing the old byte back leaves nothing unsaved.
        UnsavedCase{"insertUndoneAfterAWrite", [](ByteStore& s, Bytes& file) {
                        step(s, [&] { s.writeByte(10, static_cast<std::uint8_t>(~file[10])); });
                        step(s, [&] { s.insertBytes(0x400, oneByte); });
                        s.undo();
                        step(s, [&] { s.writeByte(10, file[10]); });
                    }, false},
        UnsavedCase{"insertRemovedAgain", [](ByteStore& s, Bytes&) {
                        step(s, [&] { s.insertBytes(0x400, oneByte); });
                        step(s, [&] { s.removeBytes(0x400, 1); });
                    }, false},
        UnsavedCase{"insertRemovedElsewhere", [](ByteStore& s, Bytes&) {
                        step(s, [&] { s.insertBytes(0x400, oneByte); });
                        step(s, [&] { s.removeBytes(0x401, 1); });
                    }, true},
        UnsavedCase{"insertSavedThenUndone", [](ByteStore& s, Bytes& file) {
                        step(s, [&] { s.insertBytes(0x400, oneByte); });
                        save(s, file);
                        s.undo();
                        step(s, [&] { s.setByteCount(s.byteCount() + 1); });
                    }, true},
        // The save makes every state counted before it a state of other bytes: back
        // at the file as loaded, the bytes differ from those saved.
        UnsavedCase{"moveSavedThenUndoneToTheLoadedFile", [](ByteStore& s, Bytes& file) {
                        step(s, [&] { s.insertBytes(10, oneByte); });
                        step(s, [&] { s.removeBytes(20, 1); });  // the length of the file again
                        save(s, file);
                        s.undo();
                        s.undo();
                    }, true},
        UnsavedCase{"insertSavedUndoneAndRedone", [](ByteStore& s, Bytes& file) {
                        step(s, [&] { s.insertBytes(0x400, oneByte); });
                        save(s, file);
                        s.undo();
                        s.redo();
                    }, false},
        // Written bytes on both sides of a move, then the move taken back: the count
        // keeps the bytes before it and counts the moved ones again.
        UnsavedCase{"writesAroundAMoveUndone", [](ByteStore& s, Bytes&) {
                        step(s, [&] { s.writeByte(10, 1); });
                        step(s, [&] { s.writeByte(nearTheEnd, 2); });
                        step(s, [&] { s.insertBytes(nearTheEnd - 5, oneByte); });
                        step(s, [&] { s.insertBytes(20, oneByte); });
                        s.undo();
                        s.undo();
                    }, true},
        UnsavedCase{"writesAroundAMoveAllUndone", [](ByteStore& s, Bytes&) {
                        step(s, [&] { s.writeByte(10, 1); });
                        step(s, [&] { s.writeByte(nearTheEnd, 2); });
                        step(s, [&] { s.removeBytes(30, 2); });
                        step(s, [&] { s.insertBytes(30, threeBytes); });
                        step(s, [&] { s.removeBytes(30, 1); });
                        for (int i = 0; i < 5; ++i)
                            s.undo();
                    }, false},
        // A step joined to the one that led to the save changes what that step
        // leads to: coming back to it is no longer coming back to the file.
        UnsavedCase{"joinedToTheSavedStep", [](ByteStore& s, Bytes& file) {
                        step(s, [&] { s.insertBytes(0, oneByte); });
                        step(s, [&] { s.removeBytes(s.byteCount() - 1, 1); });
                        save(s, file);
                        s.writeByte(0, 7);
                        s.commitStep(StepJoin::Previous);
                        s.undo();
                        s.redo();
                    }, true},
        UnsavedCase{"secondDigitJoinedToTheSavedStep", [](ByteStore& s, Bytes& file) {
                        step(s, [&] { s.writeByte(0, 0xA1); });
                        save(s, file);
                        s.writeByte(0, 0xAB);
                        s.commitStep(StepJoin::SameByte);
                        step(s, [&] { s.insertBytes(1, oneByte); });
                        s.undo();
                    }, true},
        UnsavedCase{"newStepAfterUndoingPastTheSave", [](ByteStore& s, Bytes& file) {
                        step(s, [&] { s.insertBytes(5, oneByte); });
                        save(s, file);
                        s.undo();
                        step(s, [&] { s.insertBytes(6, oneByte); });  // the saved step can no longer be redone
                        s.undo();
                        s.redo();  // as many steps as when saved, but other ones
                    }, true}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- a save between edits that moved bytes ------------------------------------------
// The same seven actions, with the save after each number of them in turn; then
// every undo and every redo. The unsaved state is, in each state the history
// reaches, whether the bytes differ from those saved.

class SaveAmongMoves : public ::testing::TestWithParam<int> {};

TEST_P(SaveAmongMoves, UnsavedAsAComparisonWithTheSavedBytes)
{
    const Bytes file = patterned(std::size_t{64} << 10);
    const Pos n = static_cast<Pos>(file.size());
    ByteStore s;
    s.load(file);
    const std::vector<std::function<void()>> actions{
        [&] { s.writeByte(10, 0x77); },
        [&] { s.insertBytes(100, threeBytes); },
        [&] { s.removeBytes(n - 50, 2); },
        [&] { writeHex(s, "C1C2", 101); },  // across the inserted bytes
        [&] { s.removeBytes(100, 1); },      // the length of the file again, other bytes
        [&] { s.setByteCount(s.byteCount() + 5); },
        [&] {  // one byte in at the start and one out further on: one step, same length
            s.insertBytes(0, oneByte);
            s.removeBytes(5, 1);
        },
    };
    std::vector<Bytes> states{file};
    Bytes saved = file;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (static_cast<int>(i) == GetParam()) {
            s.markSaved();
            saved = states.back();
        }
        actions[i]();
        s.commitStep();
        states.push_back(allBytes(s));
        ASSERT_EQ(s.hasUnsavedChanges(), states.back() != saved) << "after action " << i;
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(s.undo());
        ASSERT_EQ(allBytes(s), states[i - 1]);
        EXPECT_EQ(s.hasUnsavedChanges(), states[i - 1] != saved) << "undone to " << i - 1;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(s.redo());
        EXPECT_EQ(s.hasUnsavedChanges(), states[i] != saved) << "redone to " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(SavedAfter, SaveAmongMoves, ::testing::Range(0, 7),
                         [](const auto& info) { return "actions" + std::to_string(info.param); });
