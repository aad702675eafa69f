// The edit history of the image store and the way it holds the file as loaded and
// as saved: undo and redo give back exact bytes and lengths, marks and figures are
// what a comparison of the whole image gives, unsaved changes compare contents.

#include "image/bytestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <stdexcept>

#include "fields/clocks.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "support/biosbuilder.h"
#include "support/imagecontents.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

namespace {

// Bytes that differ from their neighbours, so that every shift shows.
Bytes patterned(std::size_t n, unsigned seed = 0)
{
    Bytes b(n);
    for (std::size_t p = 0; p < n; ++p)
        b[p] = static_cast<std::uint8_t>(p * 131 + (p >> 8) + seed);
    return b;
}

// What comparing the whole image with the file gives, position by position.
std::vector<Pos> differingPositions(const Bytes& bytes, const Bytes& file)
{
    std::vector<Pos> differ;
    for (std::size_t p = 0; p < std::min(bytes.size(), file.size()); ++p)
        if (bytes[p] != file[p])
            differ.push_back(static_cast<Pos>(p));
    return differ;
}

}  // namespace

namespace sorvane {
void PrintTo(const ByteRange& r, std::ostream* os) { *os << "{pos " << r.pos << ", count " << r.count << "}"; }
}  // namespace sorvane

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

const std::vector<std::uint8_t> threeBytes{0xA1, 0xA2, 0xA3};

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

// ---- the file as loaded, kept without a copy ----------------------------------------

TEST(Reference, WritesAcrossWordAndPageEdgesKeepTheFileAsLoaded)
{
    const Bytes file = patterned(3 * 4096 + 37);
    ByteStore s;
    s.load(file);
    writeHex(s, "0000000000", 4093);  // 4093..4097: across the first page edge
    writeHex(s, "FFFF", 8255);        // 8255..8256: across a mark word edge
    s.writeByte(static_cast<Pos>(file.size() - 1), 0x00);
    s.refreshChangedMarks();
    EXPECT_EQ(markedPositions(s), differingPositions(allBytes(s), file));
    EXPECT_EQ(s.referenceCopy(), file);
    for (Pos p : {4092, 4093, 4095, 4096, 4097, 4098, 8255, 8256, static_cast<Pos>(file.size() - 1)})
        EXPECT_EQ(s.referenceByte(p), file[static_cast<std::size_t>(p)]) << p;

    // The figures are those of the bytes as they stand: the edited checksum byte.
    const IntegrityFigures f = integrityFigures(s);
    EXPECT_EQ(f.actualChecksum, 0x00);
    EXPECT_EQ(f.calculatedChecksum, computeChecksum(allBytes(s)));
    EXPECT_EQ(f.projectedSize, std::int64_t{file[sizeBytePos]} * sizeUnit);

    // Every byte written back: no mark, nothing unsaved.
    writeChars(s, std::string(file.begin() + 4093, file.begin() + 4098), 4093);
    s.writeByte(8255, file[8255]);
    s.writeByte(8256, file[8256]);
    s.writeByte(static_cast<Pos>(file.size() - 1), file.back());
    s.refreshChangedMarks();
    EXPECT_TRUE(markedPositions(s).empty());
    EXPECT_FALSE(s.hasUnsavedChanges());
}

TEST(Reference, InsertAndRemoveInALargeImageAndUndoAcrossThem)
{
    // Large enough for the huge-page buffers and hundreds of 4 KiB pages.
    const Bytes file = patterned((std::size_t{3} << 20) + 123);
    ByteStore s;
    s.load(file);
    const Pos middle = (2 << 20) + 100;
    s.writeByte(1000, static_cast<std::uint8_t>(~file[1000]));
    s.commitStep();
    s.insertBytes(middle, threeBytes);
    s.commitStep();
    EXPECT_EQ(s.byteCount(), static_cast<Pos>(file.size() + 3));
    Bytes expected = file;
    expected[1000] = static_cast<std::uint8_t>(~file[1000]);
    expected.insert(expected.begin() + middle, threeBytes.begin(), threeBytes.end());
    EXPECT_EQ(allBytes(s), expected);
    // Every byte moved past the insert is compared with the file at its new position.
    EXPECT_EQ(markedPositions(s), differingPositions(expected, file));

    s.removeBytes(middle - 2, 5);  // two bytes of the file and three of the insert
    s.commitStep();
    expected.erase(expected.begin() + middle - 2, expected.begin() + middle + 3);
    EXPECT_EQ(allBytes(s), expected);
    EXPECT_EQ(markedPositions(s), differingPositions(expected, file));
    EXPECT_EQ(s.referenceByte(middle), file[middle]);

    s.undo();
    s.undo();
    EXPECT_THAT(markedPositions(s), ElementsAre(1000));
    s.undo();
    EXPECT_EQ(allBytes(s), file);
    EXPECT_TRUE(markedPositions(s).empty());
    EXPECT_FALSE(s.hasUnsavedChanges());
    EXPECT_EQ(s.referenceCopy(), file);
}

TEST(Reference, ALoadAfterEditsStartsAfresh)
{
    ByteStore s;
    s.load(patterned(9000));
    s.writeByte(5000, 1);
    s.commitStep();
    s.insertBytes(0, threeBytes);  // the first file's reference becomes a copy
    s.writeByte(100, 2);           // left open
    s.markSaved();

    const Bytes second = patterned(8192, 7);
    s.load(second);
    EXPECT_FALSE(s.canUndo());
    EXPECT_FALSE(s.canRedo());
    EXPECT_FALSE(s.hasUnsavedChanges());
    EXPECT_FALSE(s.anyMarked());
    EXPECT_EQ(s.referenceCopy(), second);

    s.writeByte(5000, static_cast<std::uint8_t>(second[5000] + 1));
    s.refreshChangedMarks();
    EXPECT_THAT(markedPositions(s), ElementsAre(5000));
    EXPECT_EQ(s.referenceByte(5000), second[5000]);
    s.undo();
    EXPECT_EQ(allBytes(s), second);
    EXPECT_FALSE(s.canUndo());
}

// ---- the gap that inserts and removals leave in the buffer ------------------------
// Each case edits around one position of a 3 MiB image: three bytes typed in insert
// mode, six written over the gap's edge, two removed across the insert's start.
// Every way of reading sees the bytes a plain vector would hold, and the history
// walks back and forth across the edits.

class GapAt : public ::testing::TestWithParam<Pos> {};

TEST_P(GapAt, ReadsWritesUndoAndRedoSeeTheBytesInOrder)
{
    const Bytes file = patterned((std::size_t{3} << 20) + 5);
    const Pos at = GetParam();
    ByteStore s;
    s.load(file);
    Bytes expected = file;
    std::vector<Bytes> states{file};
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(s.byteCount(), static_cast<Pos>(expected.size()));
        const auto [front, back] = s.pieces();
        Bytes joined(front.begin(), front.end());
        joined.insert(joined.end(), back.begin(), back.end());
        ASSERT_EQ(joined, expected);
        for (Pos p = std::max(0, at - 8); p < std::min(s.byteCount(), at + 16); ++p)
            ASSERT_EQ(s.readByte(p), expected[static_cast<std::size_t>(p)]) << p;
        EXPECT_EQ(computeChecksum(s), computeChecksum(expected));
        EXPECT_EQ(s.hasUnsavedChanges(), expected != file);
    };
    auto act = [&](const std::function<void()>& edit) {
        edit();
        s.commitStep();
        states.push_back(expected);
        check("after the edit");
    };

    s.setInsertMode(true);
    act([&] {
        s.insertBytes(at, threeBytes);
        expected.insert(expected.begin() + at, threeBytes.begin(), threeBytes.end());
    });
    act([&] {  // over the end of the typed bytes, where the gap starts
        const Pos from = std::min<Pos>(at + 1, s.byteCount() - 6);
        writeHex(s, "0102030405FF", from);
        std::copy_n(Bytes{1, 2, 3, 4, 5, 0xFF}.begin(), 6, expected.begin() + from);
    });
    act([&] {
        const Pos from = std::max(0, at - 1);
        s.removeBytes(from, 2);
        expected.erase(expected.begin() + from, expected.begin() + from + 2);
    });
    s.setInsertMode(false);
    EXPECT_EQ(markedPositions(s), differingPositions(expected, file));

    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(s.undo());
        expected = states[i - 1];
        check("after an undo");
    }
    EXPECT_TRUE(markedPositions(s).empty());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(s.redo());
        expected = states[i];
        check("after a redo");
    }
    EXPECT_EQ(markedPositions(s), differingPositions(expected, file));
    EXPECT_EQ(allBytes(s), expected);  // the gap closed for one buffer
    EXPECT_EQ(s.readByte(s.byteCount() - 1), expected.back());
    EXPECT_EQ(s.referenceCopy(), file);
}

INSTANTIATE_TEST_SUITE_P(Positions, GapAt,
                         ::testing::Values(0, 1, 4093, 4096, (1 << 20) + 37, (3 << 20) - 1, (3 << 20) + 2,
                                           (3 << 20) + 5),
                         [](const auto& info) { return "at" + std::to_string(info.param); });

// The gap moves from edit to edit and closes for one buffer in between.
TEST(GapAt, EditsFarApartAndWholeBufferReadsInBetween)
{
    const Bytes file = patterned((std::size_t{2} << 20) + 9);
    ByteStore s;
    s.load(file);
    Bytes expected = file;
    const std::vector<std::uint8_t> typed{0xEE};
    for (const Pos at : {(2 << 20) + 9, 0, 1 << 20, 4096, (2 << 20) - 3, 17}) {
        s.insertBytes(at, typed);
        expected.insert(expected.begin() + at, typed.begin(), typed.end());
        ASSERT_EQ(s.readByte(at), 0xEE) << at;
        s.writeByte(at / 2, 0x11);
        expected[static_cast<std::size_t>(at / 2)] = 0x11;
        if (at % 2 != 0) {
            ASSERT_EQ(allBytes(s), expected) << at;
        }
    }
    s.commitStep();
    EXPECT_EQ(allBytes(s), expected);
    s.markSaved();
    s.insertBytes(5, typed);
    s.removeBytes(5, 1);
    s.commitStep();
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.undo();
    EXPECT_EQ(allBytes(s), expected);
    EXPECT_FALSE(s.hasUnsavedChanges());
    s.undo();
    EXPECT_EQ(allBytes(s), file);
    EXPECT_TRUE(s.hasUnsavedChanges());
    EXPECT_TRUE(markedPositions(s).empty());
}

// ---- against a plain model ----------------------------------------------------------
// Random actions on a store and on a model that keeps whole copies and compares
// whole images: the bytes, the marks, the reference and the unsaved state agree
// after every action.

namespace {

struct Model {
    struct Step {
        Bytes before;
        Bytes after;
        bool moved;  // bytes changed position: marks start afresh
    };
    Bytes bytes, file, saved;
    std::vector<bool> marks;
    bool insertMode = false;
    std::vector<Step> steps;
    std::size_t applied = 0;

    void load(const Bytes& b)
    {
        bytes = file = saved = b;
        marks.assign(b.size(), false);
        insertMode = false;
        steps.clear();
        applied = 0;
    }
    void refresh()
    {
        for (std::size_t p = 0; p < std::min(bytes.size(), file.size()); ++p)
            marks[p] = bytes[p] != file[p];
    }
    void freshMarks()
    {
        marks.assign(bytes.size(), false);
        refresh();
    }
    void step(Bytes before, bool moved)
    {
        steps.resize(applied);
        steps.push_back({std::move(before), bytes, moved});
        ++applied;
    }
    void restore(const Bytes& b, bool moved)
    {
        bytes = b;
        if (moved)
            marks.assign(bytes.size(), false);
        refresh();
    }
};

}  // namespace

TEST(Reference, AgreesWithWholeImageComparisonsThroughRandomEdits)
{
    std::mt19937 random(12);
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    ByteStore s;
    Model m;
    const Bytes first = patterned(2 * 4096 + 70);
    s.load(first);
    m.load(first);

    for (int round = 0; round < 3000; ++round) {
        const std::size_t n = m.bytes.size();
        const Bytes before = m.bytes;
        switch (below(14)) {
        case 0:
        case 1: {  // one byte, often back to the file's value
            const std::size_t p = below(n);
            std::uint8_t b = p < m.file.size() && below(2) ? m.file[p] : static_cast<std::uint8_t>(below(256));
            if (b == m.bytes[p])
                b = static_cast<std::uint8_t>(b + 1);
            s.writeByte(static_cast<Pos>(p), b);
            s.commitStep();
            m.bytes[p] = b;
            m.step(before, false);
            break;
        }
        case 2: {  // a run of bytes, maybe across page and word edges
            const std::size_t p = below(n);
            const std::size_t len = std::min(n - p, 1 + below(90));
            for (std::size_t i = 0; i < len; ++i) {
                const auto b = static_cast<std::uint8_t>(m.bytes[p + i] + 1 + below(3));
                s.writeByte(static_cast<Pos>(p + i), b);
                m.bytes[p + i] = b;
            }
            s.commitStep();
            m.step(before, false);
            break;
        }
        case 13: {  // scattered bytes in one action, some written twice or back again
            const std::size_t base = below(n - 8);
            for (int i = 0; i < 6; ++i) {
                const std::size_t p = base + below(8);
                const auto b = below(3) == 0 ? before[p] : static_cast<std::uint8_t>(below(256));
                s.writeByte(static_cast<Pos>(p), b);
                m.bytes[p] = b;
            }
            s.commitStep();
            if (m.bytes != before)  // an action that left every byte as it was is no step
                m.step(before, false);
            break;
        }
        case 3: {
            const std::size_t p = below(n + 1);
            const Bytes data = patterned(1 + below(6), static_cast<unsigned>(round));
            s.insertBytes(static_cast<Pos>(p), data);
            s.commitStep();
            m.bytes.insert(m.bytes.begin() + static_cast<std::ptrdiff_t>(p), data.begin(), data.end());
            m.step(before, true);
            m.freshMarks();
            break;
        }
        case 4: {
            const std::size_t p = below(n);
            const std::size_t len = std::min(n - p, 1 + below(6));
            if (len == n)
                break;
            s.removeBytes(static_cast<Pos>(p), static_cast<Pos>(len));
            s.commitStep();
            m.bytes.erase(m.bytes.begin() + static_cast<std::ptrdiff_t>(p),
                          m.bytes.begin() + static_cast<std::ptrdiff_t>(p + len));
            m.step(before, true);
            m.freshMarks();
            break;
        }
        case 5: {
            const std::size_t size = n - 40 + below(80);
            if (size == n)
                break;
            s.setByteCount(static_cast<Pos>(size));
            s.commitStep();
            m.bytes.resize(size, 0);
            m.marks.resize(size, false);
            m.step(before, true);
            break;
        }
        case 6: {  // a mark set by hand, as typing in the hex view does
            const std::size_t p = below(n);
            s.setByteChanged(static_cast<Pos>(p), true);
            m.marks[p] = true;
            break;
        }
        case 7:
            s.refreshChangedMarks();
            m.refresh();
            break;
        case 8:
            if (m.insertMode)
                m.refresh();
            m.insertMode = !m.insertMode;
            s.setInsertMode(m.insertMode);
            break;
        case 9:
        case 10:
            ASSERT_EQ(s.undo().has_value(), m.applied > 0);
            if (m.applied > 0) {
                const Model::Step& st = m.steps[--m.applied];
                m.restore(st.before, st.moved);
            }
            break;
        case 11:
            ASSERT_EQ(s.redo().has_value(), m.applied < m.steps.size());
            if (m.applied < m.steps.size()) {
                const Model::Step& st = m.steps[m.applied++];
                m.restore(st.after, st.moved);
            }
            break;
        case 12:
            if (below(10) == 0) {
                const Bytes next = patterned(4096 + below(9000), static_cast<unsigned>(round));
                s.load(next);
                m.load(next);
            } else {
                s.markSaved();
                m.saved = m.bytes;
            }
            break;
        }
        ASSERT_EQ(allBytes(s), m.bytes) << round;
        // Asked after every action, so the sum is kept up to date, not counted afresh.
        ASSERT_EQ(s.byteSum(), sumOfBytes(m.bytes)) << round;
        ASSERT_EQ(s.hasUnsavedChanges(), m.bytes != m.saved) << round;
        ASSERT_EQ(s.canUndo(), m.applied > 0) << round;
        ASSERT_EQ(s.canRedo(), m.applied < m.steps.size()) << round;
        for (std::size_t p = 0; p < m.bytes.size(); ++p)
            ASSERT_EQ(s.isByteChanged(static_cast<Pos>(p)), !m.insertMode && m.marks[p]) << round << " at " << p;
        ASSERT_EQ(s.anyMarked(), !m.insertMode && std::count(m.marks.begin(), m.marks.end(), true) > 0) << round;
    }
    EXPECT_EQ(s.referenceCopy(), m.file);
    ASSERT_EQ(s.referenceSize(), static_cast<Pos>(m.file.size()));
    for (std::size_t p = 0; p < m.file.size(); ++p)
        ASSERT_EQ(s.referenceByte(static_cast<Pos>(p)), m.file[p]) << p;
}

// ---- edits right beside the gap ------------------------------------------------------
// The first edit leaves the gap at a known place: one byte typed in insert mode, or
// one removed. The second, two bytes written, removed or inserted, starts from three
// bytes before the gap to two after it, so it ends exactly at the gap, one past it,
// two past it, or starts there. After each edit, undo and redo, every byte read
// through the two pieces (the gap left open) and one by one is the plain vector's.

namespace {

enum class EditKind { Write, Remove, Insert };

struct GapEditCase {
    Pos at;              // where the first edit is
    bool firstInserts;   // typed byte, or a removed one
    EditKind second;
    int fromGap;         // where the second edit starts, counted from the gap
};

std::string gapEditName(const GapEditCase& c)
{
    static constexpr std::array kinds{"write", "remove", "insert"};
    const int d = c.fromGap;
    return "at" + std::to_string(c.at) + (c.firstInserts ? "_typed_" : "_removed_") +
           kinds[static_cast<std::size_t>(c.second)] + (d < 0 ? "_gapMinus" : "_gapPlus") + std::to_string(d < 0 ? -d : d);
}

void PrintTo(const GapEditCase& c, std::ostream* os) { *os << gapEditName(c); }

std::vector<GapEditCase> gapEditCases()
{
    std::vector<GapEditCase> cases;
    for (const Pos at : {0, 5, 13, 16})  // 16 bytes: the start, inside, near and at the end
        for (const bool inserts : {true, false})
            for (const EditKind kind : {EditKind::Write, EditKind::Remove, EditKind::Insert})
                for (int d = -3; d <= 2; ++d) {
                    const Pos size = inserts ? 17 : 15;  // after the first edit
                    const Pos gap = inserts ? at + 1 : at;
                    const Pos start = gap + d;
                    const Pos touched = kind == EditKind::Insert ? 0 : 2;
                    if ((inserts || at < 16) && start >= 0 && start + touched <= size)
                        cases.push_back({at, inserts, kind, d});
                }
    return cases;
}

// The bytes the store holds, read without closing the gap, are `expected`.
void expectBytesThroughThePieces(const ByteStore& s, const Bytes& expected)
{
    ASSERT_EQ(s.byteCount(), static_cast<Pos>(expected.size()));
    const auto [front, back] = s.pieces();
    Bytes joined(front.begin(), front.end());
    joined.insert(joined.end(), back.begin(), back.end());
    ASSERT_EQ(joined, expected);
    for (Pos p = 0; p < s.byteCount(); ++p)
        ASSERT_EQ(s.readByte(p), expected[static_cast<std::size_t>(p)]) << p;
    EXPECT_EQ(computeChecksum(s), computeChecksum(expected));
}

}  // namespace

class EditBesideTheGap : public ::testing::TestWithParam<GapEditCase> {};

TEST_P(EditBesideTheGap, UndoAndRedoGiveThePlainVectorsBytes)
{
    const GapEditCase& c = GetParam();
    const Bytes file = patterned(16);
    ByteStore s;
    s.load(file);
    Bytes plain = file;
    const std::vector<std::uint8_t> typed{0xE1};
    const std::vector<std::uint8_t> two{0xA1, 0xA2};

    if (c.firstInserts) {
        s.setInsertMode(true);
        s.insertBytes(c.at, typed);
        plain.insert(plain.begin() + c.at, typed.begin(), typed.end());
    } else {
        s.removeBytes(c.at, 1);
        plain.erase(plain.begin() + c.at);
    }
    s.commitStep();
    const Bytes afterFirst = plain;
    ASSERT_NO_FATAL_FAILURE(expectBytesThroughThePieces(s, plain));

    const Pos start = (c.firstInserts ? c.at + 1 : c.at) + c.fromGap;
    const auto from = plain.begin() + start;
    switch (c.second) {
    case EditKind::Write:  // as a field of two bytes is written, byte by byte
        s.writeByte(start, two[0]);
        s.writeByte(start + 1, two[1]);
        std::copy(two.begin(), two.end(), from);
        break;
    case EditKind::Remove:
        s.removeBytes(start, 2);
        plain.erase(from, from + 2);
        break;
    case EditKind::Insert:
        s.insertBytes(start, two);
        plain.insert(from, two.begin(), two.end());
        break;
    }
    s.commitStep();
    const Bytes afterSecond = plain;
    ASSERT_NO_FATAL_FAILURE(expectBytesThroughThePieces(s, afterSecond));

    for (const Bytes* state : {&afterFirst, &file}) {
        ASSERT_TRUE(s.undo());
        ASSERT_NO_FATAL_FAILURE(expectBytesThroughThePieces(s, *state));
    }
    EXPECT_FALSE(s.hasUnsavedChanges());
    for (const Bytes* state : {&afterFirst, &afterSecond}) {
        ASSERT_TRUE(s.redo());
        ASSERT_NO_FATAL_FAILURE(expectBytesThroughThePieces(s, *state));
    }
    EXPECT_EQ(s.hasUnsavedChanges(), afterSecond != file);
    EXPECT_EQ(allBytes(s), afterSecond);  // and once more with the gap closed
}

INSTANTIATE_TEST_SUITE_P(Cases, EditBesideTheGap, ::testing::ValuesIn(gapEditCases()),
                         [](const auto& info) { return gapEditName(info.param); });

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
