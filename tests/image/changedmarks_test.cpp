// The changed marks on their own: a refresh sets each mark to "differs from the
// reference" for what was written, marked by hand or moved since the last one.

#include "image/changedmarks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace sorvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Marked {
    Bytes reference;
    GapBuffer live;
    ChangedMarks marks;

    explicit Marked(const Bytes& bytes) : reference(bytes), live(ImageBytes(bytes.begin(), bytes.end()))
    {
        marks.reset(bytes.size());
    }
    void write(std::size_t pos, std::uint8_t b)
    {
        *live.piece(pos, 1) = b;
        marks.written(pos, pos + 1);
    }
    void refresh()
    {
        marks.refresh(live, std::min(live.size(), reference.size()),
                      [this](std::size_t p) { return reference.data() + p; });
    }
    std::vector<std::size_t> positions() const
    {
        std::vector<std::size_t> set;
        for (std::size_t p = 0; p < live.size(); ++p)
            if (marks.test(p))
                set.push_back(p);
        return set;
    }
};

Bytes patterned(std::size_t n)
{
    Bytes b(n);
    for (std::size_t p = 0; p < n; ++p)
        b[p] = static_cast<std::uint8_t>(p * 13 + 5);
    return b;
}

}  // namespace

TEST(ChangedMarks, ARefreshMarksWhatWasWrittenAndDiffers)
{
    Marked m(patterned(200));
    m.write(3, 0xFF);
    m.write(64, m.reference[64]);  // written, but the same value
    m.write(130, 0);
    m.marks.set(100, true);  // by hand, on a byte that equals the reference
    EXPECT_FALSE(m.marks.exact());
    EXPECT_THAT(m.positions(), ::testing::ElementsAre(100));  // nothing compared yet
    m.refresh();
    EXPECT_THAT(m.positions(), ::testing::ElementsAre(3, 130));
    EXPECT_EQ(m.marks.count(), 2u);
    EXPECT_TRUE(m.marks.exact());
}

TEST(ChangedMarks, MovedBytesAreComparedUpToTheEnd)
{
    Marked m(patterned(300));
    m.live.replace(10, 1, {});  // every byte from 10 on moved one down
    m.marks.cut(10, m.live.size());
    m.marks.movedFrom(10);
    m.refresh();
    std::vector<std::size_t> moved;
    for (std::size_t p = 10; p < 299; ++p)
        moved.push_back(p);
    EXPECT_EQ(m.positions(), moved);
    EXPECT_EQ(m.marks.count(), moved.size());
}

TEST(ChangedMarks, ACutClearsEveryMarkFromItsPositionOn)
{
    for (const std::size_t from : {0, 1, 63, 64, 65, 129}) {
        SCOPED_TRACE(from);
        Marked m(Bytes(130, 0));
        for (std::size_t p = 0; p < 130; ++p)
            m.marks.set(p, true);
        m.marks.cut(from, 130);
        EXPECT_EQ(m.marks.count(), from);
        EXPECT_EQ(m.positions().size(), from);
        m.marks.cut(from, 500);  // grown: the new bytes carry no mark
        EXPECT_EQ(m.marks.count(), from);
        EXPECT_FALSE(m.marks.test(499));
    }
}

TEST(ChangedMarks, ManyScatteredWritesAreAllCompared)
{
    // More separate ranges than are kept apart: they become one, still compared.
    const std::size_t n = 4 * ChangedMarks::maxWrittenRanges + 8;
    Marked m(patterned(n));
    std::vector<std::size_t> written;
    for (std::size_t p = 1; p < n; p += 3) {
        m.write(p, static_cast<std::uint8_t>(~m.reference[p]));
        written.push_back(p);
    }
    m.marks.set(0, true);  // a stale mark inside the merged range goes too
    m.refresh();
    EXPECT_EQ(m.positions(), written);
}

TEST(ChangedMarks, MarksAgainstOtherBytesAreComparedAgainAtTheNextRefresh)
{
    Marked m(patterned(100));
    const Bytes other(100, 0);
    m.marks.compareAll(m.live, 100, [&](std::size_t p) { return other.data() + p; });
    EXPECT_EQ(m.marks.count(), 99u);  // one byte of the pattern is 0
    EXPECT_FALSE(m.marks.exact());
    m.refresh();
    EXPECT_EQ(m.marks.count(), 0u);
}
