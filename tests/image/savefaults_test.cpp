// A save whose calls fail or that is killed or stopped halfway: the old file stays
// whole, or its old content is kept to be restored.

#include "image/fileio.h"

#include "image/filecalls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "savehelpers.h"
#include "support/biosbuilder.h"
#include "support/imagecontents.h"
#include "support/savefaults.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// Half of the first write the fault hits goes through, then the process is killed.
ssize_t killedWrite(int fd, const void* data, std::size_t count, off_t offset)
{
    if (!faultHits(fd))
        return ::pwrite(fd, data, count, offset);
    if (::pwrite(fd, data, count / 2, offset) >= 0)
        ::fsync(fd);
    ::raise(SIGKILL);
    return -1;
}

std::string repeatedUtf8(const char* text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

}  // namespace

struct KillCase {
    const char* name;
    Where where;  // the copy of the old content (Other) or the file itself
};

class KilledSaveInPlace : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledSaveInPlace, LeavesTheFileWholeOrItsOldContentToRestore)
{
    TempDir dir;
    const Bytes old = BiosBuilder(8192).bytes();
    const fs::path file = dir / "card.rom";
    spit(file, old);
    fs::create_hard_link(file, dir / "other.rom");  // a rename would part the two: written in place
    ByteStore image = BiosBuilder(16384).store();
    image.writeByte(coreClockPos, 0x90);

    const int code = inChild([&] {
        FaultScope fault(file, GetParam().where);
        fileCalls().pwrite = killedWrite;
        saveImageFile(image, file.string());
        return 0;  // not reached: the save is killed in its write
    });
    EXPECT_EQ(code, -1) << "the save was not killed";

    const std::string copy = (dir / ".sorvane-old-card.rom").string();
    if (GetParam().where == Where::Other) {
        // Killed while its copy was written: the file was not touched yet, and a
        // half copy is an abandoned temporary file, not an old-content copy.
        EXPECT_EQ(slurp(file), old);
        EXPECT_EQ(interruptedSaveCopy(file.string()), std::nullopt);
        EXPECT_EQ(temporaryNames(dir).size(), 1u);
    } else {
        EXPECT_NE(slurp(file), old) << "the kill came before the file was written";
        ASSERT_EQ(interruptedSaveCopy(file.string()), copy);
        EXPECT_EQ(statOf(copy).st_mode & 07777, statOf(file).st_mode & 07777) << "readable by whoever reads the file";
        EXPECT_EQ(interruptedSaveCopy((dir / "other.rom").string()), std::nullopt) << "the copy is named for card.rom";
        EXPECT_EQ(restoreOldContent(file.string()), std::nullopt);
        EXPECT_EQ(slurp(file), old);
        EXPECT_EQ(slurp(dir / "other.rom"), old) << "restored in place: both names still share the file";
        EXPECT_EQ(interruptedSaveCopy(file.string()), std::nullopt);
    }
    // The next save goes through and leaves nothing of the killed one behind.
    ASSERT_TRUE(saveImageFile(image, file.string()).ok());
    EXPECT_EQ(slurp(dir / "other.rom"), allBytes(image));
    EXPECT_THAT(sortedEntries(dir), ElementsAre("card.rom", "other.rom"));
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledSaveInPlace,
                         ::testing::Values(KillCase{"WhileTheOldContentIsCopied", Where::Other},
                                           KillCase{"WhileTheFileIsWritten", Where::Target}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SyncCase {
    const char* name;
    bool hardLinked;  // written in place
    bool exists;
    Where where;
    SaveStatus status;
    const char* tail;  // the message after the file's name
};

class FailedSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(FailedSync, IsReportedAndLeavesTheOldFile)
{
    const SyncCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "card.rom";
    const Bytes old = BiosBuilder(4096).bytes();
    if (c.exists)
        spit(file, old);
    if (c.hardLinked)
        fs::create_hard_link(file, dir / "other.rom");
    ByteStore image = BiosBuilder(4096).store();
    image.writeByte(coreClockPos, 0x90);
    SaveResult r{};
    {
        FaultScope fault(c.exists ? file : dir.path(), c.where);
        fileCalls().fsync = failedSync;
        r = saveImageFile(image, file.string());
    }
    EXPECT_EQ(r.status, c.status);
    const std::string name = file.string();
    if (c.status == SaveStatus::CannotOpen)
        EXPECT_EQ(r.message, "Error cant save file: " + name + c.tail);
    else
        EXPECT_EQ(r.message, "Input/output error\nThe file " + name + c.tail);
    if (c.exists)
        EXPECT_EQ(slurp(file), old);
    else
        EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(image.hasUnsavedChanges());
    EXPECT_THAT(temporaryNames(dir), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSync,
    ::testing::Values(
        SyncCase{"NewContentBeforeTheRename", false, true, Where::Other, SaveStatus::WriteFailed,
                 " was left as it was."},
        SyncCase{"NewFile", false, false, Where::Other, SaveStatus::WriteFailed, " was not created."},
        SyncCase{"CopyOfTheOldContent", true, true, Where::Other, SaveStatus::CannotOpen,
                 "\nIt has to be written in place, and no copy of its old content could be kept beside it "
                 "(Input/output error). The file was left as it was."},
        SyncCase{"FileWrittenInPlace", true, true, Where::Target, SaveStatus::WriteFailed, " was left as it was."}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The first write the fault hits goes half through; every later one fails.
bool tornOnce = false;
ssize_t tearingWrite(int fd, const void* data, std::size_t count, off_t offset)
{
    if (!faultHits(fd))
        return ::pwrite(fd, data, count, offset);
    if (!std::exchange(tornOnce, true))
        return ::pwrite(fd, data, count / 2, offset);
    errno = EIO;
    return -1;
}

}  // namespace

TEST(SaveImageFile, StoppedHalfwayLeavesTheOldFileWholeAndNoOtherFile)
{
    // Once through a temporary file, once in place (a hard link keeps the rename away).
    for (const bool inPlace : {false, true}) {
        TempDir dir;
        const Bytes old = BiosBuilder(4096).bytes();
        const fs::path file = dir / "a.bin";
        spit(file, old);
        if (inPlace)
            fs::create_hard_link(file, dir / "b.bin");
        ByteStore image = imageOf(Bytes(ioChunk + 100, 0x5A));
        // The first piece goes to disk, then the user stops.
        std::vector<std::int64_t> seen;
        const SaveResult r = saveImageFile(image, file.string(), [&](std::int64_t done, std::int64_t) {
            seen.push_back(done);
            return done == 0;
        });
        EXPECT_EQ(r.status, SaveStatus::WriteFailed) << inPlace;
        EXPECT_EQ(r.message, "The save was cancelled.\nThe file " + file.string() + " was left as it was.");
        EXPECT_THAT(seen, ElementsAre(0, std::int64_t(ioChunk))) << inPlace;
        EXPECT_EQ(slurp(file), old) << inPlace;
        const std::vector<std::string> names =
            inPlace ? std::vector<std::string>{"a.bin", "b.bin"} : std::vector<std::string>{"a.bin"};
        EXPECT_EQ(sortedEntries(dir), names);
        EXPECT_TRUE(image.hasUnsavedChanges());
    }
}

TEST(SaveImageFile, InPlaceWriteThatCannotBeUndoneSaysSoAndKeepsTheOldContent)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    const Bytes old = BiosBuilder(4096).bytes();
    spit(file, old);
    fs::create_hard_link(file, dir / "other.rom");
    ByteStore image = BiosBuilder(4096).store();
    image.writeByte(coreClockPos, 0x90);
    SaveResult r{};
    {
        FaultScope fault(file, Where::Target);
        tornOnce = false;
        fileCalls().pwrite = tearingWrite;
        r = saveImageFile(image, file.string());
    }
    const std::string copy = (dir / ".sorvane-old-card.rom").string();
    EXPECT_EQ(r.status, SaveStatus::WriteFailed);
    EXPECT_EQ(r.message, "Input/output error\nThe old content could not be written back: the file " + file.string() +
                             " may be damaged. Its old content is kept in " + copy + ".");
    EXPECT_NE(slurp(file), old);
    EXPECT_EQ(slurp(copy), old);
    EXPECT_EQ(restoreOldContent(file.string()), std::nullopt);
    EXPECT_EQ(slurp(dir / "other.rom"), old);
    EXPECT_THAT(sortedEntries(dir), ElementsAre("card.rom", "other.rom"));
}

namespace {

ssize_t fullDiskWrite(int, const void*, std::size_t, off_t)
{
    errno = ENOSPC;
    return -1;
}

// A temporary file a killed save left, with `size` bytes written, moved into
// `folder`: made in a folder of its own, since the cleanup of the next killed
// save in the same folder would take it.
fs::path abandonedTemporary(const fs::path& folder, std::size_t size)
{
    const fs::path work = folder / "killed";
    fs::create_directory(work);
    const fs::path file = work / "x.rom";
    inChild([&] {
        FaultScope fault(file, Where::Other);
        fileCalls().pwrite = killedWrite;  // half of it written
        ByteStore image = imageOf(Bytes(2 * size, 0x11));
        saveImageFile(image, file.string());
        return 0;
    });
    fs::path left;
    for (const auto& entry : fs::directory_iterator(work))
        left = folder / entry.path().filename();
    fs::rename(work / left.filename(), left);
    fs::remove(work);
    return left;
}

// A file named as ours would be, as the user's own: its own inode number in the name.
fs::path namedLikeOurs(const fs::path& folder)
{
    const fs::path made = folder / "made.rom";
    spit(made, Bytes(10, 9));
    char hex[20];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(statOf(made).st_ino));
    const fs::path named = folder / (std::string(".sorvane-tmp-") + hex);
    fs::rename(made, named);
    return named;
}

}  // namespace

// The copy is the only old content there is: a restore that cannot write keeps it,
// and it is offered again. Once through a new file renamed over the old one, once
// in place.
TEST(RestoreOldContent, ThatCannotWriteKeepsTheCopy)
{
    for (const bool inPlace : {false, true}) {
        TempDir dir;
        const fs::path file = dir / "card.rom";
        const std::string copy = (dir / ".sorvane-old-card.rom").string();
        const Bytes old = BiosBuilder(4096).bytes();
        const Bytes torn(4096, 0xEE);
        spit(file, torn);
        spit(copy, old);
        if (inPlace)
            fs::create_hard_link(file, dir / "other.rom");
        std::optional<std::string> error;
        {
            FaultScope fault(file, Where::Target);
            fileCalls().pwrite = fullDiskWrite;
            error = restoreOldContent(file.string());
        }
        ASSERT_TRUE(error) << inPlace;
        EXPECT_THAT(*error, ::testing::StartsWith("No space left on device\n")) << inPlace;
        EXPECT_THAT(*error, ::testing::EndsWith("\nThe copy " + copy + " was kept.")) << inPlace;
        EXPECT_EQ(slurp(copy), old) << inPlace;
        EXPECT_EQ(interruptedSaveCopy(file.string()), copy) << inPlace;
        EXPECT_EQ(restoreOldContent(file.string()), std::nullopt) << inPlace;
        EXPECT_EQ(slurp(file), old) << inPlace;
        EXPECT_EQ(interruptedSaveCopy(file.string()), std::nullopt) << inPlace;
    }
}

TEST(SaveImageFile, RemovesTheTemporaryFilesOfKilledSavesButNoneInUseAndNoFileOfTheUser)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, {1, 2, 3});
    const fs::path killed[] = {abandonedTemporary(dir.path(), 100), abandonedTemporary(dir.path(), 100)};
    ASSERT_TRUE(killed[0].filename().string().starts_with(".sorvane-tmp-")) << killed[0];
    // A save running now holds its temporary file locked.
    const fs::path live = abandonedTemporary(dir.path(), 100);
    const int liveFd = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(liveFd, LOCK_EX | LOCK_NB), 0);
    // The user's files, named like the ones a save makes.
    const std::vector<std::string> users{".sorvane-backup", ".sorvane-card01", ".sorvane-AbC123", ".sorvane-tmp-1",
                                         ".sorvane-old-card.rom"};
    for (const std::string& name : users)
        spit(dir / name, Bytes(100, 7));
    ByteStore image = imageOf({4, 0});
    ASSERT_TRUE(saveImageFile(image, file.string()).ok());
    ::close(liveFd);
    std::vector<std::string> left = users;
    left.push_back(live.filename().string());
    left.push_back("card.rom");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(sortedEntries(dir), left);
    for (const std::string& name : users)
        EXPECT_THAT(slurp(dir / name), ::testing::Each(7)) << name;
}

TEST(SaveImageFile, AnImageNamedLikeATemporaryFileSavesOverItself)
{
    TempDir dir;
    const fs::path marked = namedLikeOurs(dir.path());
    for (const fs::path& file : {dir / ".sorvane-card01", dir / ".sorvane-backup", marked}) {
        spit(file, {1, 2, 3});
        ByteStore image = imageOf({4, 5, 0});
        const SaveResult r = saveImageFile(image, file.string(), {}, Backup::KeepOriginal);
        ASSERT_TRUE(r.ok()) << file << ": " << r.message;
        EXPECT_EQ(slurp(file), allBytes(image)) << file;
        EXPECT_EQ(slurp(file.string() + ".bak"), (Bytes{1, 2, 3})) << file;
    }
}

TEST(SaveImageFile, ClearsWhatKilledSavesLeftBeforeItKeepsTheBackup)
{
    TempDir dir;
    // 224 KiB: the file and the two temporary files killed saves left fill all but
    // 32 KiB, too little for the 64 KiB backup until they are gone.
    SmallDisk disk(dir / "disk", 224 * 1024);
    if (!disk.skipReason.empty())
        GTEST_SKIP() << disk.skipReason;
    const fs::path file = dir / "disk" / "card.rom";
    const Bytes old = BiosBuilder().bytes();
    spit(file, old);
    abandonedTemporary(file.parent_path(), 64 * 1024);
    abandonedTemporary(file.parent_path(), 64 * 1024);
    ByteStore image = BiosBuilder().store();
    image.writeByte(coreClockPos, 0x90);
    const SaveResult r = saveImageFile(image, file.string(), {}, Backup::KeepOriginal);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(slurp(file.string() + ".bak"), old);
    EXPECT_EQ(slurp(file), allBytes(image));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        left.push_back(entry.path().filename().string());
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("card.rom", "card.rom.bak"));
}

TEST(SaveImageFile, InPlaceBesideAnOldContentCopyNobodyRestoredIsRefused)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, {5, 5});
    fs::create_hard_link(file, dir / "other.rom");
    spit(dir / ".sorvane-old-card.rom", {1, 1});
    ByteStore image = imageOf({6, 0});
    const SaveResult r = saveImageFile(image, file.string());
    EXPECT_EQ(r.message, "Error cant save file: " + file.string() + "\nIt has to be written in place, and " +
                             (dir / ".sorvane-old-card.rom").string() +
                             " still holds its content from before an interrupted save: restore or remove that copy "
                             "first. The file was left as it was.");
    EXPECT_THAT(slurp(file), ElementsAre(5, 5));
    EXPECT_THAT(slurp(dir / ".sorvane-old-card.rom"), ElementsAre(1, 1));
}

TEST(OldContentCopy, IsNamedForTheFileItBelongsToWithinTheLimitOfAName)
{
    TempDir dir;
    const std::string longA = std::string(250, 'a') + ".rom";
    const std::string longB = std::string(250, 'a') + ".bin";
    const std::string longUtf8 = std::string(241, 'b') + repeatedUtf8("\u00E9", 7);  // 255 bytes
    EXPECT_EQ(fs::path(oldContentCopy((dir / "card.rom").string())).filename(), ".sorvane-old-card.rom");
    EXPECT_EQ(fs::path(oldContentCopy((dir / "caf\xE9.rom").string())).filename(), ".sorvane-old-caf\xE9.rom");
    const std::string a = fs::path(oldContentCopy((dir / longA).string())).filename().string();
    const std::string b = fs::path(oldContentCopy((dir / longB).string())).filename().string();
    const std::string u = fs::path(oldContentCopy((dir / longUtf8).string())).filename().string();
    for (const std::string& name : {a, b, u}) {
        EXPECT_LE(name.size(), 255u) << name;
        EXPECT_TRUE(name.starts_with(".sorvane-old-bbb") || name.starts_with(".sorvane-old-aaa")) << name;
    }
    EXPECT_NE(a, b);
    // Not cut inside a character: what is kept of the name is still UTF-8.
    const std::string kept = u.substr(0, u.rfind('-'));
    EXPECT_TRUE(kept.back() != '\xC3') << kept;
    // Through a link the copy lies beside the file the link names.
    fs::create_directory(dir / "real");
    spit(dir / "real" / "x.rom", {1});
    fs::create_symlink("real/x.rom", dir / "link.rom");
    EXPECT_EQ(oldContentCopy((dir / "link.rom").string()), (dir / "real" / ".sorvane-old-x.rom").string());
}
