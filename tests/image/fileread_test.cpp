// Reading an image file whole: what opens, what is refused, the progress.

#include "image/fileio.h"

#include "image/filecalls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/biosbuilder.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST(ReadImageFile, ReadsTheWholeFileByteForByte)
{
    TempDir dir;
    const Bytes image = BiosBuilder().bytes();
    spit(dir / "a.rom", image);
    const ReadResult r = readImageFile((dir / "a.rom").string());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_THAT(r.bytes, ::testing::ElementsAreArray(image));
}

TEST(ReadImageFile, EmptyFileGivesAnEmptyImage)
{
    TempDir dir;
    spit(dir / "empty.bin", {});
    const ReadResult r = readImageFile((dir / "empty.bin").string());
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.bytes.empty());
}

TEST(ReadImageFile, FileReportingNoSizeIsReadToItsEnd)
{
    // The kernel's files report a size of 0 and still have content: they must not
    // come in as an empty image.
    const fs::path maps = "/proc/self/maps";
    if (!fs::exists(maps))
        GTEST_SKIP() << "no /proc here";
    struct stat st {};
    ASSERT_EQ(::stat(maps.c_str(), &st), 0);
    ASSERT_EQ(st.st_size, 0);
    const ReadResult r = readImageFile(maps.string());
    ASSERT_TRUE(r.ok()) << r.error;
    // Each line names an address range; the file lists more than one mapping.
    const std::string text(r.bytes.begin(), r.bytes.end());
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST(ReadImageFile, ReadOnlyFileOpensLikeAnyOther)
{
    TempDir dir;
    spit(dir / "ro.bin", {1, 2, 3});
    fs::permissions(dir / "ro.bin", fs::perms::owner_read | fs::perms::group_read);
    const ReadResult r = readImageFile((dir / "ro.bin").string());
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_THAT(r.bytes, ElementsAre(1, 2, 3));
}

TEST(ReadImageFile, WhatCannotBeOpenedGivesCantOpenFile)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A terminal that nobody types into: a read of it would wait for ever. The
    // far end of a pseudo terminal exists wherever /dev/pts does.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0) << "no pseudo terminals here";
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const fs::path quietTerminal = ::ptsname(terminal);
    // A pipe and a terminal must be refused at once, not waited on: if they were
    // waited on, the alarm ends the test.
    // The first line as users know it, then the name and the system's reason.
    ::alarm(20);
    const std::pair<fs::path, const char*> cases[] = {{dir / "missing.bin", "No such file or directory"},
                                                      {dir.path(), "Is a directory"},
                                                      {dir / "pipe", "not a plain file"},
                                                      {quietTerminal, "not a plain file"}};
    for (const auto& [p, reason] : cases) {
        const ReadResult r = readImageFile(p.string());
        EXPECT_EQ(r.error, "Cant open File!\n" + p.string() + ": " + reason) << p;
        EXPECT_TRUE(r.bytes.empty()) << p;
    }
    ::alarm(0);
    ::close(terminal);
}

TEST(ReadImageFile, FileThatEndsBeforeTheSizeItReportedIsRefused)
{
    // What a file that shrinks between the open and the read looks like to the
    // reader: fewer bytes than the size it reported. The kernel's attribute files
    // always do that (a size of 4096, a few bytes of content).
    const fs::path attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat st {};
    if (::stat(attribute.c_str(), &st) != 0 || st.st_size == 0)
        GTEST_SKIP() << "no sysfs attribute file with a size here";
    const ReadResult r = readImageFile(attribute.string());
    EXPECT_EQ(r.error, "Error reading " + attribute.string() + ": the file ended early.");
    EXPECT_TRUE(r.bytes.empty());
}

TEST(ReadImageFile, FileLockedByAnotherHolderIsInUse)
{
    TempDir dir;
    const fs::path file = dir / "locked.bin";
    spit(file, {1, 2, 3});
    const int other = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(readImageFile(file.string()).error,
              "Cant open File!\n" + file.string() + ": another program holds a lock on it");
    ::close(other);
    // Once the other holder lets go the file opens again, and our own lock is gone
    // after the read.
    ASSERT_TRUE(readImageFile(file.string()).ok());
    const int again = ::open(file.c_str(), O_RDONLY);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
}

TEST(ReadImageFile, ReportsEachPieceAndStopsWhenTheCallbackSaysSo)
{
    TempDir dir;
    const fs::path file = dir / "big.bin";
    spit(file, {});
    const auto size = static_cast<std::int64_t>(2 * ioChunk + 5);
    fs::resize_file(file, static_cast<std::uintmax_t>(size));

    std::vector<std::int64_t> seen;
    const ReadResult whole = readImageFile(file.string(), [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, size);
        seen.push_back(done);
        return true;
    });
    ASSERT_TRUE(whole.ok()) << whole.error;
    EXPECT_EQ(whole.bytes.size(), static_cast<std::size_t>(size));
    EXPECT_THAT(seen, ElementsAre(std::int64_t(ioChunk), std::int64_t(2 * ioChunk), size));

    // Each piece is shown as it comes in, in order, with the file's size.
    std::size_t next = 0;
    const ReadResult shown = readImageFile(file.string(), {}, ReadLock::TryOnce, [&](std::size_t at, std::span<const std::uint8_t> piece, std::int64_t total) {
        EXPECT_EQ(at, next);
        EXPECT_EQ(total, size);
        EXPECT_TRUE(std::all_of(piece.begin(), piece.end(), [](std::uint8_t b) { return b == 0; }));
        next += piece.size();
    });
    ASSERT_TRUE(shown.ok()) << shown.error;
    EXPECT_EQ(next, static_cast<std::size_t>(size));

    // Stopped after the first piece: nothing is handed back, and it says why.
    const ReadResult stopped = readImageFile(file.string(), [](std::int64_t, std::int64_t) { return false; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.error, readCancelledText);
    EXPECT_TRUE(stopped.bytes.empty());
}

TEST(ReadImageFile, FileOfTwoGibibytesOrMoreIsRefused)
{
    TempDir dir;
    const fs::path file = dir / "huge.bin";
    spit(file, {});
    std::error_code ec;
    fs::resize_file(file, std::uintmax_t{1} << 31, ec);  // sparse: no real 2 GiB on disk
    if (ec)
        GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
    const ReadResult r = readImageFile(file.string());
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.error, ::testing::HasSubstr("2 GiB"));
    EXPECT_TRUE(r.bytes.empty());
}

namespace {

std::size_t endlessBytesGiven = 0;

// A kernel file that never ends: every read fills what it is asked for.
ssize_t endlessRead(int, void* data, std::size_t count)
{
    std::fill_n(static_cast<unsigned char*>(data), count, 0xAB);
    endlessBytesGiven += count;
    return static_cast<ssize_t>(count);
}

}  // namespace

TEST(ReadImageFile, FileOfUnknownSizeIsRefusedOnceItPassesTheLimit)
{
    // Such a file reports a size of 0; it is read only until it is one byte past
    // the limit, not to the end of what the kernel would give.
    const fs::path maps = "/proc/self/maps";
    if (!fs::exists(maps))
        GTEST_SKIP() << "no /proc here";
    const std::int64_t oldLimit = imageSizeLimit();
    imageSizeLimit() = 1 << 20;
    endlessBytesGiven = 0;
    fileCalls().read = endlessRead;
    const ReadResult r = readImageFile(maps.string());
    fileCalls().read = ::read;
    imageSizeLimit() = oldLimit;
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.error, ::testing::HasSubstr("2 GiB"));
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_EQ(endlessBytesGiven, std::size_t{1 << 20} + 1);
}
