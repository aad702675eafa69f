// The file as loaded and as saved, held as snapshots of the live bytes: a snapshot
// keeps the old bytes of each page before it changes and becomes a full copy when
// the length changes; FileSnapshots counts the bytes that differ from the saved file.

#include "image/filesnapshots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace sorvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t page = Snapshot::pageSize;

Bytes patterned(std::size_t n)
{
    Bytes b(n);
    for (std::size_t p = 0; p < n; ++p)
        b[p] = static_cast<std::uint8_t>(p * 131 + (p >> 8));
    return b;
}

Bytes copied(const ImageBytes& b) { return {b.begin(), b.end()}; }

GapBuffer bufferOf(const Bytes& b) { return GapBuffer(ImageBytes(b.begin(), b.end())); }

}  // namespace

TEST(Snapshot, KeepsEachPageBeforeItsFirstChange)
{
    const Bytes file = patterned(3 * page + 100);  // the last page is a short one
    Bytes live = file;
    Snapshot s;
    s.reset(live.size());
    EXPECT_EQ(s.pageFrom(0), nullptr);  // the live bytes stand for it

    // A write across a page edge and one in the short last page.
    for (const std::size_t pos : {page - 1, 3 * page + 99}) {
        s.keep(live, pos, 2 - (pos == 3 * page + 99));
        live[pos] = static_cast<std::uint8_t>(~live[pos]);
    }
    live[page] = 0;
    EXPECT_EQ(*s.pageFrom(page - 1), file[page - 1]);
    EXPECT_EQ(*s.pageFrom(page), file[page]);
    EXPECT_EQ(*s.pageFrom(3 * page + 99), file[3 * page + 99]);
    EXPECT_EQ(s.pageFrom(2 * page), nullptr);  // a page never written is not copied
    EXPECT_FALSE(s.detached());
    EXPECT_EQ(copied(s.copy(live)), file);
}

TEST(Snapshot, BecomesAFullCopyWhenTheLengthChanges)
{
    const Bytes file = patterned(page + 10);
    Bytes live = file;
    Snapshot s;
    s.reset(live.size());
    s.keep(live, 5, 1);
    live[5] = 99;
    s.detach(live);
    EXPECT_TRUE(s.detached());
    live.erase(live.begin(), live.begin() + 3);  // now anything may happen to the live bytes
    std::memset(live.data(), 0, live.size());
    s.keep(live, 0, 1);  // changes nothing once detached
    for (const std::size_t pos : {std::size_t{0}, std::size_t{5}, page + 9})
        EXPECT_EQ(*s.pageFrom(pos), file[pos]) << pos;
    EXPECT_EQ(copied(s.copy({})), file);
}

// ---- the file as loaded and saved, and the unsaved count ----

namespace {

// The image's bytes and the file behind them, changed the way the store changes them.
struct Image {
    GapBuffer live;
    FileSnapshots files;

    explicit Image(const Bytes& file) : live(bufferOf(file)) { files.load(file.size()); }

    void write(std::size_t pos, Bytes data)
    {
        files.keep(live, pos, data.size());
        std::uint8_t* at = live.piece(pos, data.size());
        files.countOverwrite(live, pos, std::span<const std::uint8_t>(at, data.size()), data);
        std::memcpy(at, data.data(), data.size());
    }
    void replace(std::size_t pos, std::size_t count, Bytes data, HistoryState state = std::nullopt)
    {
        files.moveFrom(live, pos);
        files.detach(live);
        live.replace(pos, count, data);
        files.settle(live, state, std::nullopt);
    }
    bool unsaved() const { return files.unsaved(live.size()); }
    std::uint8_t loaded(std::size_t pos) const { return FileSnapshots::byteOf(files.reference(), live, pos); }
    std::uint8_t saved(std::size_t pos) const { return FileSnapshots::byteOf(files.saved(), live, pos); }
};

}  // namespace

TEST(FileSnapshots, UnsavedComparesContentsWithTheFileAsLastSaved)
{
    const Bytes file = patterned(2 * page);
    Image image(file);
    EXPECT_FALSE(image.unsaved());
    image.write(page - 1, {1, 2});
    EXPECT_TRUE(image.unsaved());
    image.write(page - 1, {file[page - 1], file[page]});  // the file's own bytes back
    EXPECT_FALSE(image.unsaved());

    image.write(10, {7});
    image.files.markSaved(image.live);
    EXPECT_FALSE(image.unsaved());
    image.write(10, {file[10]});  // the loaded value now differs from the saved file
    EXPECT_TRUE(image.unsaved());
    EXPECT_EQ(image.saved(10), 7);
    EXPECT_EQ(image.loaded(10), file[10]);
    EXPECT_EQ(copied(image.files.referenceCopy(image.live)), file);
}

TEST(FileSnapshots, AfterAMoveTheBytesAreComparedOnceTheLengthMatches)
{
    struct Case {
        const char* name;
        std::size_t removeAt;  // a byte is taken out here after one was inserted at 100
        bool unsaved;
    };
    for (const Case c : {Case{"the inserted byte", 100, false}, Case{"the byte after it", 101, true}}) {
        SCOPED_TRACE(c.name);
        const Bytes file = patterned(3 * page);
        Image image(file);
        image.replace(100, 0, {static_cast<std::uint8_t>(~file[100])});
        EXPECT_TRUE(image.unsaved());
        image.replace(c.removeAt, 1, {});
        EXPECT_EQ(image.unsaved(), c.unsaved);
        EXPECT_EQ(copied(image.files.referenceCopy(image.live)), file);
    }
}

TEST(FileSnapshots, AStateCountedBeforeGivesItsCountBack)
{
    const Bytes file = patterned(page);
    Image image(file);
    image.write(5, {0});
    image.files.remember(1);  // one byte differs in state 1
    image.replace(0, 0, {1, 2, 3});
    image.replace(0, 3, {}, 1);  // back in state 1: no comparison needed
    EXPECT_TRUE(image.unsaved());

    // Bytes replaced as a whole are counted afresh.
    for (const bool differ : {false, true}) {
        Bytes replacement = file;
        replacement[page - 1] ^= differ ? 1 : 0;
        image.files.detach(image.live);
        image.live = bufferOf(replacement);
        image.files.recount(image.live);
        EXPECT_EQ(image.unsaved(), differ);
    }
}
