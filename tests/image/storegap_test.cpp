// The gap that inserts and removals leave in the image store's buffer: every way
// of reading sees the bytes in order, edits right beside it undo and redo exactly.

#include "image/bytestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "historyhelpers.h"
#include "image/imageops.h"
#include "support/biosbuilder.h"
#include "support/imagecontents.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;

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
