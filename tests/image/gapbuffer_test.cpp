// The gap buffer on its own: whatever the edits and wherever the gap stands,
// every way of reading gives the bytes a plain vector would hold.

#include "image/gapbuffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace sorvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Wraps the bytes in ImageBytes and builds the buffer from them, so each test begins from known
// contents before any edit.
GapBuffer bufferOf(const Bytes& b) { return GapBuffer(ImageBytes(b.begin(), b.end())); }

// The bytes read one at a time, through pieces(), through forEachPiece and as one buffer.
void expectBytes(const GapBuffer& g, const Bytes& expected)
{
    ASSERT_EQ(g.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p)
        ASSERT_EQ(g[p], expected[p]) << "at " << p;
    Bytes fromPieces;
    for (const auto& piece : g.pieces())
        fromPieces.insert(fromPieces.end(), piece.begin(), piece.end());
    EXPECT_EQ(fromPieces, expected);
    Bytes visited;
    // The walk starts at 1, so the first piece must begin there; next keeps the previous piece's
    // end, and a hole or overlap shows as a mismatch.
    std::size_t next = 1;
    g.forEachPiece(1, expected.size(), [&](const std::uint8_t* base, std::size_t from, std::size_t to) {
        EXPECT_EQ(from, next);  // in order, without holes
        next = to;
        visited.insert(visited.end(), base + from, base + to);
    });
    // With zero or one byte the walk is empty, and begin() + 1 would pass the end of an empty
    // vector.
    if (expected.size() > 1) {
        EXPECT_EQ(visited, Bytes(expected.begin() + 1, expected.end()));
    }
    const auto whole = g.contiguous();
    EXPECT_EQ(Bytes(whole.begin(), whole.end()), expected);
}

}  // namespace

TEST(GapBuffer, InsertsRemovalsAndReplacementsReadInOrder)
{
    struct Edit {
        std::size_t pos, count;
        Bytes data;
    };
    // At the start, in the middle, at the end, beside the gap and away from it.
    const std::vector<Edit> edits{{2, 0, {9, 9}}, {3, 0, {8}}, {0, 1, {}},   {6, 0, {7, 7, 7}},
                                  {1, 3, {5}},    {8, 0, {6}}, {0, 0, {4}}, {4, 2, {3, 3, 3, 3}}};
    // The model gets the same erase-then-insert as replace; the first edit turns 1 2 3 4 5 into 1
    // 2 9 9 3 4 5, the second into 1 2 9 8 9 3 4 5.
    Bytes model{1, 2, 3, 4, 5};
    GapBuffer g = bufferOf(model);
    for (const Edit& e : edits) {
        SCOPED_TRACE(testing::Message() << "replace " << e.count << " at " << e.pos);
        g.replace(e.pos, e.count, e.data);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(e.pos),
                    model.begin() + static_cast<std::ptrdiff_t>(e.pos + e.count));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(e.pos), e.data.begin(), e.data.end());
        expectBytes(g, model);
    }
}

TEST(GapBuffer, APieceAcrossTheGapIsOneWritableStretch)
{
    GapBuffer g = bufferOf({0, 1, 2, 3, 4, 5});
    g.replace(3, 0, Bytes{10});  // the gap now stands after position 3
    // Positions 2 to 4 hold 2, 10 and 3 and reach across the gap, yet piece must hand back one
    // pointer to three adjacent bytes.
    std::uint8_t* piece = g.piece(2, 3);
    EXPECT_THAT(std::vector<std::uint8_t>(piece, piece + 3), ::testing::ElementsAre(2, 10, 3));
    piece[2] = 30;
    expectBytes(g, {0, 1, 2, 10, 30, 4, 5});
}

TEST(GapBuffer, RandomEditsAgreeWithAPlainVector)
{
    // A fixed seed gives the same edits on every run, so a failure can be replayed.
    std::mt19937 random(24);
    Bytes model(3000);
    for (std::size_t p = 0; p < model.size(); ++p)
        model[p] = static_cast<std::uint8_t>(p * 7);
    GapBuffer g = bufferOf(model);
    for (int round = 0; round < 300; ++round) {
        // pos may equal the size, an insert at the very end; count is clamped so pos + count never
        // passes the end.
        const std::size_t pos = random() % (model.size() + 1);
        const std::size_t count = std::min<std::size_t>(random() % 40, model.size() - pos);
        Bytes data(random() % 40, static_cast<std::uint8_t>(round));
        // Every seventh round, round 0 included, inverts bytes in place through piece instead, so
        // the size stays the same.
        if (round % 7 == 0) {
            std::uint8_t* piece = g.piece(pos, count);
            for (std::size_t i = 0; i < count; ++i)
                model[pos + i] = piece[i] = static_cast<std::uint8_t>(~piece[i]);
        } else {
            g.replace(pos, count, data);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(pos),
                        model.begin() + static_cast<std::ptrdiff_t>(pos + count));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(pos), data.begin(), data.end());
        }
        ASSERT_EQ(g.size(), model.size()) << round;
    }
    expectBytes(g, model);
}

TEST(GapBuffer, AnInsertLargerThanTheSpareRoomGrowsTheBuffer)
{
    GapBuffer g = bufferOf({1, 2});
    const Bytes big((std::size_t{1} << 20) + 3, 0xAB);
    // Inserted twice between 1 and 2; the size and the bytes at both joins show nothing was lost
    // when storage grew.
    g.replace(1, 0, big);
    g.replace(1, 0, big);
    ASSERT_EQ(g.size(), 2 * big.size() + 2);
    EXPECT_EQ(g[0], 1);
    EXPECT_EQ(g[1], 0xAB);
    EXPECT_EQ(g[2 * big.size()], 0xAB);
    EXPECT_EQ(g[2 * big.size() + 1], 2);
}
