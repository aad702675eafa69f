// The file as loaded, which the image store keeps without a copy: marks, figures
// and the reference agree with a comparison of the whole image, also through
// thousands of random edits checked against a plain model.

#include "image/bytestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "historyhelpers.h"
#include "image/identify.h"
#include "image/imageops.h"
#include "support/biosbuilder.h"
#include "support/imagecontents.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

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

// One stream of random actions, each taken on the store and on the model alike.
class RandomEdits {
public:
    explicit RandomEdits(const Bytes& first)
    {
        s_.load(first);
        m_.load(first);
    }

    void act(int round)
    {
        const Bytes before = m_.bytes;
        switch (below(14)) {
        case 0:
        case 1: writeOne(before); break;
        case 2: writeRun(before); break;
        case 13: writeScattered(before); break;
        case 3: insert(before, round); break;
        case 4: remove(before); break;
        case 5: resize(before); break;
        case 6: markByHand(); break;
        case 7:
            s_.refreshChangedMarks();
            m_.refresh();
            break;
        case 8: switchInsertMode(); break;
        case 9:
        case 10: undo(); break;
        case 11: redo(); break;
        case 12: loadOrSave(round); break;
        }
    }

    // The store holds what the model holds, and says so the way a comparison of
    // the whole image would.
    void expectAgreement(int round) const
    {
        ASSERT_EQ(allBytes(s_), m_.bytes) << round;
        // Asked after every action, so the sum is kept up to date, not counted afresh.
        ASSERT_EQ(s_.byteSum(), sumOfBytes(m_.bytes)) << round;
        ASSERT_EQ(s_.hasUnsavedChanges(), m_.bytes != m_.saved) << round;
        ASSERT_EQ(s_.canUndo(), m_.applied > 0) << round;
        ASSERT_EQ(s_.canRedo(), m_.applied < m_.steps.size()) << round;
        for (std::size_t p = 0; p < m_.bytes.size(); ++p)
            ASSERT_EQ(s_.isByteChanged(static_cast<Pos>(p)), !m_.insertMode && m_.marks[p]) << round << " at " << p;
        ASSERT_EQ(s_.anyMarked(), !m_.insertMode && std::count(m_.marks.begin(), m_.marks.end(), true) > 0) << round;
    }

    void expectTheFileAsLoaded() const
    {
        EXPECT_EQ(s_.referenceCopy(), m_.file);
        ASSERT_EQ(s_.referenceSize(), static_cast<Pos>(m_.file.size()));
        for (std::size_t p = 0; p < m_.file.size(); ++p)
            ASSERT_EQ(s_.referenceByte(static_cast<Pos>(p)), m_.file[p]) << p;
    }

private:
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    // One byte, often back to the file's value.
    void writeOne(const Bytes& before)
    {
        const std::size_t p = below(m_.bytes.size());
        std::uint8_t b = p < m_.file.size() && below(2) ? m_.file[p] : static_cast<std::uint8_t>(below(256));
        if (b == m_.bytes[p])
            b = static_cast<std::uint8_t>(b + 1);
        s_.writeByte(static_cast<Pos>(p), b);
        s_.commitStep();
        m_.bytes[p] = b;
        m_.step(before, false);
    }

    // A run of bytes, maybe across page and word edges.
    void writeRun(const Bytes& before)
    {
        const std::size_t n = m_.bytes.size();
        const std::size_t p = below(n);
        const std::size_t len = std::min(n - p, 1 + below(90));
        for (std::size_t i = 0; i < len; ++i) {
            const auto b = static_cast<std::uint8_t>(m_.bytes[p + i] + 1 + below(3));
            s_.writeByte(static_cast<Pos>(p + i), b);
            m_.bytes[p + i] = b;
        }
        s_.commitStep();
        m_.step(before, false);
    }

    // Scattered bytes in one action, some written twice or back again.
    void writeScattered(const Bytes& before)
    {
        const std::size_t base = below(m_.bytes.size() - 8);
        for (int i = 0; i < 6; ++i) {
            const std::size_t p = base + below(8);
            const auto b = below(3) == 0 ? before[p] : static_cast<std::uint8_t>(below(256));
            s_.writeByte(static_cast<Pos>(p), b);
            m_.bytes[p] = b;
        }
        s_.commitStep();
        if (m_.bytes != before)  // an action that left every byte as it was is no step
            m_.step(before, false);
    }

    void insert(const Bytes& before, int round)
    {
        const std::size_t p = below(m_.bytes.size() + 1);
        const Bytes data = patterned(1 + below(6), static_cast<unsigned>(round));
        s_.insertBytes(static_cast<Pos>(p), data);
        s_.commitStep();
        m_.bytes.insert(m_.bytes.begin() + static_cast<std::ptrdiff_t>(p), data.begin(), data.end());
        m_.step(before, true);
        m_.freshMarks();
    }

    void remove(const Bytes& before)
    {
        const std::size_t n = m_.bytes.size();
        const std::size_t p = below(n);
        const std::size_t len = std::min(n - p, 1 + below(6));
        if (len == n)
            return;
        s_.removeBytes(static_cast<Pos>(p), static_cast<Pos>(len));
        s_.commitStep();
        m_.bytes.erase(m_.bytes.begin() + static_cast<std::ptrdiff_t>(p),
                       m_.bytes.begin() + static_cast<std::ptrdiff_t>(p + len));
        m_.step(before, true);
        m_.freshMarks();
    }

    void resize(const Bytes& before)
    {
        const std::size_t n = m_.bytes.size();
        const std::size_t size = n - 40 + below(80);
        if (size == n)
            return;
        s_.setByteCount(static_cast<Pos>(size));
        s_.commitStep();
        m_.bytes.resize(size, 0);
        m_.marks.resize(size, false);
        m_.step(before, true);
    }

    // A mark set by hand, as typing in the hex view does.
    void markByHand()
    {
        const std::size_t p = below(m_.bytes.size());
        s_.setByteChanged(static_cast<Pos>(p), true);
        m_.marks[p] = true;
    }

    void switchInsertMode()
    {
        if (m_.insertMode)
            m_.refresh();
        m_.insertMode = !m_.insertMode;
        s_.setInsertMode(m_.insertMode);
    }

    void undo()
    {
        ASSERT_EQ(s_.undo().has_value(), m_.applied > 0);
        if (m_.applied > 0) {
            const Model::Step& st = m_.steps[--m_.applied];
            m_.restore(st.before, st.moved);
        }
    }

    void redo()
    {
        ASSERT_EQ(s_.redo().has_value(), m_.applied < m_.steps.size());
        if (m_.applied < m_.steps.size()) {
            const Model::Step& st = m_.steps[m_.applied++];
            m_.restore(st.after, st.moved);
        }
    }

    // Now and then another file, else a save.
    void loadOrSave(int round)
    {
        if (below(10) == 0) {
            const Bytes next = patterned(4096 + below(9000), static_cast<unsigned>(round));
            s_.load(next);
            m_.load(next);
        } else {
            s_.markSaved();
            m_.saved = m_.bytes;
        }
    }

    std::mt19937 random_{12};
    ByteStore s_;
    Model m_;
};

}  // namespace

TEST(Reference, AgreesWithWholeImageComparisonsThroughRandomEdits)
{
    RandomEdits edits(patterned(2 * 4096 + 70));
    for (int round = 0; round < 3000; ++round) {
        ASSERT_NO_FATAL_FAILURE(edits.act(round));
        ASSERT_NO_FATAL_FAILURE(edits.expectAgreement(round));
    }
    edits.expectTheFileAsLoaded();
}
