// The backup of the original: NAME.bak kept at the first save over a file, and
// a backup that cannot be made stops the save.

#include "image/fileio.h"

#include "image/filecalls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include <fcntl.h>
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

// How the name given to the save reaches the file: directly, to a file that has a second hard
// link, or through a symbolic link that leads to card.rom.
enum class Kind { Plain, HardLinked, ThroughALink };

struct BackupCase {
    const char* name;
    Kind kind;
};

// An original dump: a mode and times of its own, owned by another user and group
// where the test may give it away.
fs::path writeOriginal(const TempDir& dir, const Bytes& bytes)
{
    // The file gets its own mode 0640 and fixed times, so the backup's copied metadata can be told
    // apart from the metadata a fresh file would get. The owner is changed only when running as
    // root, since chown to another user needs that privilege.
    const fs::path file = dir / "card.rom";
    spit(file, bytes);
    ::chmod(file.c_str(), 0640);
    if (::geteuid() == 0 && ::chown(file.c_str(), groupMember, sharingGroup) != 0)
        ADD_FAILURE() << "cannot give " << file << " to the sharing group";
    // The first entry is the access time and the second is the modification time. The modification
    // time has 500 ns, so the tv_nsec check below catches a backup that keeps only whole seconds.
    const struct timespec times[2] = {{1150000000, 0}, {1150000000, 500}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    return file;
}

class KeepOriginal : public ::testing::TestWithParam<BackupCase> {};

}  // namespace

TEST_P(KeepOriginal, FirstSaveKeepsTheFileAsItWasBesideItAndNeverReplacesThatBackup)
{
    TempDir dir;
    const Bytes old = BiosBuilder(8192).bytes();
    const fs::path file = writeOriginal(dir, old);
    const struct stat before = statOf(file);
    // `saved` is the name handed to the save: in the ThroughALink case it becomes link.rom. `file`
    // stays card.rom and is what gets read back.
    fs::path saved = file;
    if (GetParam().kind == Kind::HardLinked)
        fs::create_hard_link(file, dir / "other.rom");  // written in place: a link to it would be overwritten too
    if (GetParam().kind == Kind::ThroughALink)
        fs::create_symlink("card.rom", saved = dir / "link.rom");
    const fs::path backup = dir / "card.rom.bak";
    // For link.rom the expected backup is card.rom.bak, not link.rom.bak: the name follows the
    // link to its target.
    EXPECT_EQ(backupName(saved.string()), backup.string()) << "beside the file the name leads to";

    // The image is 16384 bytes over an 8192-byte original, so the save also grows the file.
    ByteStore image = BiosBuilder(16384).store();
    image.writeByte(coreClockPos, 0x90);
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    const SaveResult r = saveImageFile(
        image, saved.string(), [&](std::int64_t done, std::int64_t total) { return reports.emplace_back(done, total), true; },
        Backup::KeepOriginal);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.backup, backup.string());
    EXPECT_EQ(slurp(file), allBytes(image));
    EXPECT_EQ(slurp(backup), old);
    const struct stat kept = statOf(backup);
    // The 07777 mask compares only the permission, set-id and sticky bits, not the file type bits.
    EXPECT_EQ(kept.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(kept.st_uid, before.st_uid);
    EXPECT_EQ(kept.st_gid, before.st_gid);
    EXPECT_EQ(kept.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(kept.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // In the HardLinked case the original has two links (card.rom and other.rom). A link count of
    // 1 shows the backup is a separate inode.
    EXPECT_EQ(kept.st_nlink, 1u) << "a copy of its own, not another name of the file";
    // The progress runs once over the backup and the save together.
    ASSERT_FALSE(reports.empty());
    // Pairs sort by done first, so done never goes back across the reports.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // The total is 24576: the 8192 bytes copied into the backup plus the 16384 bytes saved.
    EXPECT_EQ(reports.back().second, 8192 + 16384);

    // A second change gives the second save something new to write.
    image.writeByte(memClockPos, 0x20);
    const SaveResult again = saveImageFile(image, saved.string(), {}, Backup::KeepOriginal);
    ASSERT_TRUE(again.ok());
    // An empty backup name means this save made no backup, because card.rom.bak is already there.
    EXPECT_EQ(again.backup, "");
    EXPECT_EQ(slurp(backup), old) << "the backup there is the oldest copy and stays";
    EXPECT_THAT(temporaryNames(dir), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepOriginal,
                         ::testing::Values(BackupCase{"PlainFile", Kind::Plain},
                                           BackupCase{"HardLinkedFile", Kind::HardLinked},
                                           BackupCase{"ThroughASymbolicLink", Kind::ThroughALink}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that creates new.rom has nothing to back up. The save over card.rom uses the default
// Backup argument, so it makes none either: the folder ends up with exactly the two images.
TEST(KeepOriginal, OnlyWhereAFileIsReplacedAndAsked)
{
    TempDir dir;
    ByteStore image = BiosBuilder(1024).store();
    ASSERT_TRUE(saveImageFile(image, (dir / "new.rom").string(), {}, Backup::KeepOriginal).ok());
    spit(dir / "card.rom", BiosBuilder(2048).bytes());
    ASSERT_TRUE(saveImageFile(image, (dir / "card.rom").string()).ok());
    EXPECT_THAT(sortedEntries(dir), ElementsAre("card.rom", "new.rom"));
}

namespace {

// Reads pass through to ::read unless faultHits(fd). When it does, the read fails with EIO, which
// gives the "Input/output error" text.
ssize_t failedRead(int fd, void* data, std::size_t count)
{
    if (!faultHits(fd))
        return ::read(fd, data, count);
    errno = EIO;
    return -1;
}

// Positional writes pass through to ::pwrite unless the fault hits this descriptor. When it does,
// the write fails with ENOSPC, the full-disk case.
ssize_t fullDiskWrite(int fd, const void* data, std::size_t count, off_t offset)
{
    if (!faultHits(fd))
        return ::pwrite(fd, data, count, offset);
    errno = ENOSPC;
    return -1;
}

// `fault` installs a replacement into fileCalls(). `where` is handed to FaultScope together with
// the target file: the read fault uses Target, the backup faults use Other.
struct BackupFault {
    const char* name;
    std::function<void()> fault;  // on the calls of a save, given what the fault hits
    Where where;
    // The long name is 251 'a' plus ".rom", 255 bytes, at the common file-name limit. Adding
    // ".bak" makes 259 bytes, which gives "File name too long".
    bool longName = false;
    const char* why;  // in the message; empty: stopped by the user
};

class BackupThatFails : public ::testing::TestWithParam<BackupFault> {};

}  // namespace

TEST_P(BackupThatFails, StopsTheSaveAndChangesNothing)
{
    const BackupFault& c = GetParam();
    TempDir dir;
    // The long name is built only when the case asks for it. All other cases save over card.rom.
    const fs::path file = dir / (c.longName ? std::string(251, 'a') + ".rom" : std::string("card.rom"));
    const Bytes old = BiosBuilder(4096).bytes();
    spit(file, old);
    // The image is loaded, edited and committed, and its bytes are kept in `edited`. The check
    // below uses this to show the save stored no checksum byte into it.
    ByteStore image;
    image.load(BiosBuilder(4096).bytes());
    image.writeByte(coreClockPos, 0x90);
    image.commitStep();
    const Bytes edited = allBytes(image);
    SaveResult r{};
    {
        FaultScope scope(file, c.where);
        if (c.fault)
            c.fault();
        const Progress stop = [](std::int64_t, std::int64_t) { return false; };
        // Every case with a fault passes an empty Progress. Only StoppedByTheUser, whose fault is
        // null, gets the progress that returns false at its first call.
        r = saveImageFile(image, file.string(), c.fault ? Progress() : stop, Backup::KeepOriginal);
    }
    if (*c.why) {
        EXPECT_EQ(r.status, SaveStatus::CannotOpen);
        EXPECT_EQ(r.message, "Error cant save file: " + file.string() + "\nNo backup of the original could be kept as " +
                                 file.string() + ".bak (" + c.why + "). The file was left as it was.");
        EXPECT_EQ(allBytes(image), edited) << "nothing was written: the checksum byte is not stored";
    } else {
        EXPECT_EQ(r.message, "The save was cancelled.\nThe file " + file.string() + " was left as it was.");
    }
    EXPECT_EQ(slurp(file), old);
    // The folder must hold only the original: no partial backup and no temporary file.
    EXPECT_THAT(dir.entries(), ElementsAre(file.filename().string())) << "no backup, half or whole, no temporary file";
    EXPECT_TRUE(image.hasUnsavedChanges());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupThatFails,
    ::testing::Values(
        BackupFault{"ReadingTheFile", [] { fileCalls().read = failedRead; }, Where::Target, false,
                    "Input/output error"},
        BackupFault{"WritingTheBackup", [] { fileCalls().pwrite = fullDiskWrite; }, Where::Other, false,
                    "No space left on device"},
        BackupFault{"SyncingTheBackup", [] { fileCalls().fsync = failedSync; }, Where::Other, false,
                    "Input/output error"},
        // The name fits, the name with ".bak" does not.
        BackupFault{"NameTooLongForTheBackup", [] {}, Where::Other, true, "File name too long"},
        BackupFault{"StoppedByTheUser", nullptr, Where::Other, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// What has the backup's name before the first save.
enum class BackupName { Folder, LinkToNothing, Fifo, LinkToAFolder, LinkToAFile };

// takenBy is the wording the save message uses for what occupies NAME.bak.
struct BackupNameCase {
    const char* name;
    BackupName kind;
    const char* takenBy;  // in the message; empty: the save goes on, that backup is the user's
};

class BackupNameTaken : public ::testing::TestWithParam<BackupNameCase> {};

// What stands at `at`, to see it untouched after the save.
std::string whatIsAt(const fs::path& at)
{
    // symlink_status does not follow links, so a link is reported by its own target text. A
    // missing path sets `ec` and falls through to "other".
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (fs::is_symlink(st))
        return "link to " + fs::read_symlink(at).string();
    return fs::is_directory(st) ? "folder" : fs::is_fifo(st) ? "fifo" : fs::is_regular_file(st) ? "file" : "other";
}

}  // namespace

TEST_P(BackupNameTaken, ByWhatIsNoFileStopsTheSave)
{
    const BackupNameCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "card.rom";
    const fs::path bak = dir / "card.rom.bak";
    const Bytes old = BiosBuilder(4096).bytes();
    spit(file, old);
    // kept.rom is the target of the LinkToAFile link. The check on it after the save shows the
    // save did not write through that link.
    spit(dir / "kept.rom", {1, 2, 3});
    switch (c.kind) {
    case BackupName::Folder: fs::create_directory(bak); break;
    case BackupName::LinkToNothing: fs::create_symlink("gone.rom", bak); break;
    case BackupName::Fifo: ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0); break;
    // This link holds the folder's own path, so the name leads to a folder.
    case BackupName::LinkToAFolder: fs::create_symlink(dir.path(), bak); break;
    case BackupName::LinkToAFile: fs::create_symlink("kept.rom", bak); break;
    }
    const std::string before = whatIsAt(bak);
    ByteStore image = BiosBuilder(4096).store();
    image.writeByte(coreClockPos, 0x90);
    const SaveResult r = saveImageFile(image, file.string(), {}, Backup::KeepOriginal);
    EXPECT_EQ(whatIsAt(bak), before);
    EXPECT_EQ(slurp(dir / "kept.rom"), (Bytes{1, 2, 3}));
    EXPECT_THAT(temporaryNames(dir), ::testing::IsEmpty());
    // Only a NAME.bak that leads to a regular file lets the save go on. The save then makes no
    // backup of its own.
    if (!*c.takenBy) {
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.backup, "") << "a NAME.bak that leads to a file is a backup there already";
        return;
    }
    // Every other occupant stops the save before the original is touched and leaves the edits
    // unsaved.
    EXPECT_EQ(r.status, SaveStatus::CannotOpen);
    EXPECT_EQ(r.message, "Error cant save file: " + file.string() + "\nNo backup of the original could be kept as " +
                             bak.string() + " (that name is taken by " + c.takenBy + "). The file was left as it was.");
    EXPECT_EQ(slurp(file), old);
    EXPECT_TRUE(image.hasUnsavedChanges());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupNameTaken,
    ::testing::Values(BackupNameCase{"Folder", BackupName::Folder, "a folder"},
                      BackupNameCase{"LinkToNothing", BackupName::LinkToNothing,
                                     "a symbolic link that leads to no file"},
                      BackupNameCase{"Fifo", BackupName::Fifo, "a FIFO"},
                      BackupNameCase{"LinkToAFolder", BackupName::LinkToAFolder, "a symbolic link to a folder"},
                      BackupNameCase{"LinkToAFile", BackupName::LinkToAFile, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The session remembers each file it has saved over. The second name reaches the same file through
// "." and is still matched. clear() forgets every saved file, so the next save over any file keeps
// its original again.
TEST(SavedOver, KeepsTheOriginalOnlyAtTheFirstSaveOverAFileSinceTheImageWasOpened)
{
    TempDir dir;
    const std::string file = (dir / "card.rom").string();
    SavedOver session;
    EXPECT_EQ(session.backupFor(file), Backup::KeepOriginal);
    session.saved(file);
    EXPECT_EQ(session.backupFor((dir / "." / "card.rom").string()), Backup::No) << "the same file, however named";
    EXPECT_EQ(session.backupFor((dir / "other.rom").string()), Backup::KeepOriginal);
    session.clear();  // another image opened
    EXPECT_EQ(session.backupFor(file), Backup::KeepOriginal);
}
