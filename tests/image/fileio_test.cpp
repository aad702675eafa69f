/*
 * Exercises the image file layer from the outside: readImageFile loading a file into a ReadResult,
 * saveImageFile and saveFile writing a ByteStore with its checksum, the in-place old-content copy,
 * the ".bak" backup, and SavedOver deciding when a backup is due. Faults are injected by swapping
 * the read, pwrite and fsync entries of fileCalls() for stubs that pick their victim by inode
 * through the shared globals faultTarget and faultWhere; FaultScope puts the system calls back.
 * Resource limits, kills and user switches run in forked children, so the parent only sees an exit
 * code and the files left behind. Each save test checks the bytes on disk, the folder's entries
 * and whether the image still counts as unsaved.
 */
#include "image/fileio.h"

#include "image/filecalls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/biosbuilder.h"
#include "support/imagecontents.h"
#include "support/recordingmessages.h"
#include "support/savefaults.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// ---- reading ------------------------------------------------------------------

TEST(ReadImageFile, ReadsTheWholeFileByteForByte)
{
    TempDir dir;
    const Bytes image = BiosBuilder().bytes();
    spit(dir / "a.rom", image);
    const ReadResult r = readImageFile((dir / "a.rom").string());
    ASSERT_TRUE(r.ok()) << r.error;
    // ElementsAreArray compares every byte in order, so a short read, a padded read or a reordered
    // buffer fails here, not only a wrong size.
    EXPECT_THAT(r.bytes, ::testing::ElementsAreArray(image));
}

TEST(ReadImageFile, EmptyFileGivesAnEmptyImage)
{
    TempDir dir;
    // A zero-length file is expected to load as success with no bytes, not as an error.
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
    // Asserting the reported size of 0 keeps the test meaningful: on a kernel that reported a real
    // size it would no longer show that the reader reads past what stat says.
    ASSERT_EQ(st.st_size, 0);
    const ReadResult r = readImageFile(maps.string());
    ASSERT_TRUE(r.ok()) << r.error;
    // Each line names an address range; the file lists more than one mapping.
    const std::string text(r.bytes.begin(), r.bytes.end());
    // More than three newlines rules out a read that stopped after one small piece, and the final
    // newline shows the text was not cut mid-line.
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST(ReadImageFile, ReadOnlyFileOpensLikeAnyOther)
{
    TempDir dir;
    spit(dir / "ro.bin", {1, 2, 3});
    // Only read bits remain, so the open is expected to succeed without asking for write access.
    fs::permissions(dir / "ro.bin", fs::perms::owner_read | fs::perms::group_read);
    const ReadResult r = readImageFile((dir / "ro.bin").string());
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_THAT(r.bytes, ElementsAre(1, 2, 3));
}

TEST(ReadImageFile, WhatCannotBeOpenedGivesCantOpenFile)
{
    TempDir dir;
    // Opening a fifo for reading with no writer blocks in open itself, which is one of the waits
    // the alarm below guards against.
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
    // Missing files and folders get the system's own strerror text; the fifo and the terminal get
    // the reader's own "not a plain file".
    const std::pair<fs::path, const char*> cases[] = {{dir / "missing.bin", "No such file or directory"},
                                                      {dir.path(), "Is a directory"},
                                                      {dir / "pipe", "not a plain file"},
                                                      {quietTerminal, "not a plain file"}};
    for (const auto& [p, reason] : cases) {
        const ReadResult r = readImageFile(p.string());
        // Expected shape, e.g. for the folder: "Cant open File!\n" then the folder's path, ": "
        // and "Is a directory"; no bytes may come back with it.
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
    // Skips both a missing attribute and one reporting size 0, since the latter would exercise the
    // unknown-size path instead.
    if (::stat(attribute.c_str(), &st) != 0 || st.st_size == 0)
        GTEST_SKIP() << "no sysfs attribute file with a size here";
    const ReadResult r = readImageFile(attribute.string());
    // A few bytes arrive where 4096 were announced; the whole read is refused rather than the
    // short content being handed back.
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
    // LOCK_NB makes this fail at once instead of waiting if the lock cannot be taken, so the test
    // never hangs here.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(readImageFile(file.string()).error,
              "Cant open File!\n" + file.string() + ": another program holds a lock on it");
    ::close(other);
    // Once the other holder lets go the file opens again, and our own lock is gone
    // after the read.
    ASSERT_TRUE(readImageFile(file.string()).ok());
    const int again = ::open(file.c_str(), O_RDONLY);
    // Taking the same exclusive lock again without blocking shows that no lock of the reader's
    // outlived its return.
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
}

TEST(ReadImageFile, ReportsEachPieceAndStopsWhenTheCallbackSaysSo)
{
    TempDir dir;
    const fs::path file = dir / "big.bin";
    spit(file, {});
    // Two full pieces and a five-byte tail: the callback should see ioChunk, 2 * ioChunk and then
    // the full size, each with total equal to size.
    const auto size = static_cast<std::int64_t>(2 * ioChunk + 5);
    // resize_file grows the empty file with zero bytes; only the count matters here.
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
    // 1 << 31 is exactly 2 GiB, the smallest size expected to be refused; the error_code overload
    // lets a filesystem without sparse files skip the test instead of throwing.
    fs::resize_file(file, std::uintmax_t{1} << 31, ec);  // sparse: no real 2 GiB on disk
    if (ec)
        GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
    const ReadResult r = readImageFile(file.string());
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.error, ::testing::HasSubstr("2 GiB"));
    EXPECT_TRUE(r.bytes.empty());
}

namespace {

// Global count of bytes endlessRead has handed out, reset before use, so the test can see how far
// the reader read.
std::size_t endlessBytesGiven = 0;

// A kernel file that never ends: every read fills what it is asked for.
ssize_t endlessRead(int, void* data, std::size_t count)
{
    // Every call fills the whole request and returns its full count, so the reader never sees end
    // of file and must stop on its own.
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
    // imageSizeLimit() returns a reference, so the test can lower the limit to 1 MiB; it and
    // fileCalls().read are restored straight after the call, before any check runs.
    const std::int64_t oldLimit = imageSizeLimit();
    imageSizeLimit() = 1 << 20;
    endlessBytesGiven = 0;
    // Only read is replaced: the stat and open still reach the real /proc file, so the reader
    // still sees a reported size of 0.
    fileCalls().read = endlessRead;
    const ReadResult r = readImageFile(maps.string());
    fileCalls().read = ::read;
    imageSizeLimit() = oldLimit;
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.error, ::testing::HasSubstr("2 GiB"));
    EXPECT_TRUE(r.bytes.empty());
    // One byte past 1 << 20 is 1048577; since endlessRead gives exactly what is asked, this count
    // shows the reader sized its last request to stop right there.
    EXPECT_EQ(endlessBytesGiven, std::size_t{1 << 20} + 1);
}

// ---- saving -------------------------------------------------------------------

TEST(SaveImageFile, StoresTheChecksumInTheLastByteAndWritesTheWholeImage)
{
    TempDir dir;
    ByteStore image;
    // The checksum makes the byte sum 0 mod 256: 0x01 + 0x02 = 3, and 0x100 - 3 = 0xFD replaces
    // the trailing 0x00.
    image.assign({0x01, 0x02, 0x00});
    RecordingMessages messages;
    // saveFile reports through the messages object and returns a bool, where saveImageFile returns
    // a SaveResult.
    EXPECT_TRUE(saveFile(image, (dir / "out.bin").string(), messages));
    EXPECT_THAT(messages.shown, ElementsAre("File saved."));
    EXPECT_THAT(slurp(dir / "out.bin"), ElementsAre(0x01, 0x02, 0xFD));
    // The checksum is stored into the image as well as into the file.
    EXPECT_EQ(image.readByte(2), 0xFD);
    EXPECT_FALSE(image.isByteChanged(2));  // a plain store, no mark
    EXPECT_THAT(dir.entries(), ElementsAre("out.bin"));  // no temporary file left behind
}

TEST(SaveImageFile, SavedImageReadsBackGreen)
{
    TempDir dir;
    ByteStore image = BiosBuilder().store();
    // The edit leaves the stored checksum wrong, so the save has to recompute it rather than copy
    // it.
    image.writeByte(coreClockPos, 0x90);  // an edit: the stored checksum is now wrong
    ASSERT_TRUE(saveImageFile(image, (dir / "x.rom").string()).ok());
    const Bytes saved = slurp(dir / "x.rom");
    unsigned sum = 0;
    for (std::uint8_t b : saved)
        sum += b;
    // A correct checksum brings the sum of all bytes to a multiple of 256.
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(saved, allBytes(image));
    // Saving again without edits writes the same bytes.
    ASSERT_TRUE(saveImageFile(image, (dir / "x.rom").string()).ok());
    EXPECT_EQ(slurp(dir / "x.rom"), saved);
}

TEST(SaveImageFile, OverALongerFileLeavesExactlyTheImage)
{
    TempDir dir;
    // The file on disk is longer than the image, so the save must also cut it down to 4 bytes.
    spit(dir / "old.bin", Bytes(1000, 0xEE));
    ByteStore image;
    image.assign({1, 2, 3, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "old.bin").string()).ok());
    // 1 + 2 + 3 = 6, and 0x100 - 6 = 0xFA.
    EXPECT_THAT(slurp(dir / "old.bin"), ElementsAre(1, 2, 3, 0xFA));
}

TEST(SaveImageFile, KeepsTheModeOfTheFileItReplaces)
{
    TempDir dir;
    spit(dir / "m.bin", {0});
    // Mode 0600; a replaced file is expected to keep it rather than get the umask's mode.
    fs::permissions(dir / "m.bin", fs::perms::owner_read | fs::perms::owner_write);
    ByteStore image;
    image.assign({1, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "m.bin").string()).ok());
    EXPECT_EQ(fs::status(dir / "m.bin").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SaveImageFile, GivesANewFileTheModeOfTheUmask)
{
    TempDir dir;
    // With umask 027 a file created as 0666 ends up 0640, owner read and write plus group read;
    // the umask is restored before the assert so a failure cannot leak it into later tests.
    const mode_t old = ::umask(027);
    ByteStore image;
    image.assign({1, 0});
    const bool saved = saveImageFile(image, (dir / "new.bin").string()).ok();
    ::umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(fs::status(dir / "new.bin").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SaveImageFile, ThroughASymbolicLinkWritesTheTargetAndKeepsTheLink)
{
    TempDir dir;
    spit(dir / "real.bin", {9, 9});
    // The link's target is relative, so it resolves inside dir.
    fs::create_symlink("real.bin", dir / "link.bin");
    ByteStore image;
    image.assign({1, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "link.bin").string()).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    // The link itself must stay a link and real.bin gets the content: 1 + 0xFF = 0x100.
    EXPECT_THAT(slurp(dir / "real.bin"), ElementsAre(1, 0xFF));
}

TEST(SaveImageFile, WhereNoFileCanBeMadeReportsTheNameAndChangesNothing)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    spit(dir / "folder" / "inside.bin", {7});
    // Two ways no file can be made: a path in a folder that does not exist, and a path that is
    // itself a folder.
    for (const fs::path& target : {dir / "no-such-folder" / "x.bin", dir / "folder"}) {
        ByteStore image;
        image.assign({0x01, 0x02, 0x33});
        RecordingMessages messages;
        EXPECT_FALSE(saveFile(image, target.string(), messages)) << target;
        ASSERT_EQ(messages.shown.size(), 1u);
        // Only the first line is compared; what follows the newline is the system's reason, which
        // differs between the two targets.
        EXPECT_EQ(messages.shown[0].substr(0, messages.shown[0].find('\n')), "Error cant save file: " + target.string());
        // A failed save must not store its checksum into the image.
        EXPECT_EQ(image.readByte(2), 0x33) << "the last byte keeps its value";
    }
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    EXPECT_THAT(slurp(dir / "folder" / "inside.bin"), ElementsAre(7));
    // Neither target leaves a file or a temporary behind in dir.
    EXPECT_THAT(dir.entries(), ElementsAre("folder"));
}

TEST(SaveImageFile, EmptyImageWritesNothing)
{
    TempDir dir;
    spit(dir / "kept.bin", {4, 5, 6});
    ByteStore empty;
    RecordingMessages messages;
    // An empty image is refused before any file is touched: the existing file keeps its bytes and
    // no new one appears.
    EXPECT_FALSE(saveFile(empty, (dir / "kept.bin").string(), messages));
    EXPECT_FALSE(saveFile(empty, (dir / "new.bin").string(), messages));
    EXPECT_THAT(messages.shown, ElementsAre("Nothing to save: no image is loaded.",
                                            "Nothing to save: no image is loaded."));
    EXPECT_THAT(slurp(dir / "kept.bin"), ElementsAre(4, 5, 6));
    EXPECT_FALSE(fs::exists(dir / "new.bin"));
}

TEST(SaveImageFile, FailedWriteLeavesTheOldFileExactlyAsItWas)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    const Bytes old = BiosBuilder(4096).bytes();
    spit(file, old);
    // The 4096-byte old file fits under the 8 KiB limit, the 64 KiB image does not, so only the
    // new content can fail.
    ByteStore image = BiosBuilder().store();  // 64 KiB: cannot fit under the limit below
    image.writeByte(coreClockPos, 0x90);

    // A child with a small file size limit: every write past it fails (root ignores
    // permissions, not this limit).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; the
        // child must instead reach its _exit with a failed write.
        ignoreFileSizeSignal();  // what both programs do at start
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const SaveResult r = saveImageFile(image, file.string());
        // The message has to name the file so the user knows which save failed.
        const bool told = r.message.find(file.string()) != std::string::npos;
        ::_exit(r.status == SaveStatus::WriteFailed && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's save did not fail as a write error";
    // The file keeps every old byte and no temporary file is left, checked from the parent after
    // the child is gone.
    EXPECT_EQ(slurp(file), old);
    EXPECT_THAT(dir.entries(), ElementsAre("card.rom"));
}

// ---- what a save keeps of the file it replaces -------------------------------------

namespace {

// Builds a ByteStore holding exactly the given bytes.
ByteStore imageOf(const Bytes& bytes)
{
    ByteStore image;
    image.assign(bytes);
    return image;
}

// The result of stat is ignored; on failure the zeroed struct comes back, for example st_ino 0.
struct stat statOf(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st;
}

// The new-content temporary files in a folder (".sorvane-" and six characters).
std::vector<std::string> temporaryNames(const TempDir& dir)
{
    // Keeps entries with the temporary prefix but leaves out old-content copies, which share that
    // prefix with "old-" after it.
    std::vector<std::string> names;
    for (const std::string& name : dir.entries())
        if (name.starts_with(".sorvane-") && !name.starts_with(".sorvane-old-"))
            names.push_back(name);
    return names;
}

// Repeats text; used with a two-byte UTF-8 character to build names of an exact byte length.
std::string repeatedUtf8(const char* text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Runs `body` in a child process and returns its exit code (-1 when it did not exit).
template <class F>
int inChild(F body)
{
    // The child runs body and ends with _exit on its return value; a child ended by a signal is
    // not WIFEXITED and gives -1.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SaveImageFile, NameOfTheLongestLengthSaves)
{
    TempDir dir;
    // 248 and 255 bytes; 255 is the usual longest name on Linux filesystems, so any helper file
    // beside it must not simply add to the name.
    for (std::size_t length : {248u, 255u}) {
        const fs::path file = dir / (std::string(length - 4, 'n') + ".rom");
        spit(file, {1, 2, 3});
        ByteStore image = imageOf({7, 0});
        const SaveResult r = saveImageFile(image, file.string());
        EXPECT_TRUE(r.ok()) << length << ": " << r.message;
        // 7 + 0xF9 = 0x100.
        EXPECT_THAT(slurp(file), ElementsAre(7, 0xF9)) << length;
    }
}

TEST(SaveImageFile, DanglingLinkCreatesItsTargetAndALoopIsReported)
{
    TempDir dir;
    // made.bin does not exist yet: the save is expected to create it through the link and keep the
    // link.
    fs::create_symlink("made.bin", dir / "link.bin");
    ByteStore image = imageOf({1, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "link.bin").string()).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_THAT(slurp(dir / "made.bin"), ElementsAre(1, 0xFF));

    fs::create_symlink("b.bin", dir / "a.bin");
    // a.bin and b.bin point at each other, so resolving either fails with ELOOP.
    fs::create_symlink("a.bin", dir / "b.bin");
    const SaveResult loop = saveImageFile(image, (dir / "a.bin").string());
    // The loop is reported as CannotOpen and both links stay as they were.
    EXPECT_EQ(loop.status, SaveStatus::CannotOpen);
    EXPECT_TRUE(fs::is_symlink(dir / "a.bin"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.bin"));
    RecordingMessages messages;
    // Through saveFile the same failure is shown as the fixed first line and strerror(ELOOP) on
    // the second.
    EXPECT_FALSE(saveFile(image, (dir / "a.bin").string(), messages));
    EXPECT_THAT(messages.shown,
                ElementsAre("Error cant save file: " + (dir / "a.bin").string() + "\nToo many levels of symbolic links"));
}

TEST(SaveImageFile, HardLinkedFileIsWrittenInPlaceForEveryName)
{
    TempDir dir;
    spit(dir / "a.bin", {5, 5, 5});
    fs::create_hard_link(dir / "a.bin", dir / "b.bin");
    const ino_t inode = statOf(dir / "a.bin").st_ino;
    ByteStore image = imageOf({1, 2, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "a.bin").string()).ok());
    EXPECT_THAT(slurp(dir / "b.bin"), ElementsAre(1, 2, 0xFD));
    // Same inode and two links show the file was written in place; a rename would give a.bin a new
    // inode and leave b.bin with the old bytes.
    EXPECT_EQ(statOf(dir / "a.bin").st_ino, inode);
    EXPECT_EQ(statOf(dir / "a.bin").st_nlink, 2u);
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("a.bin", "b.bin"));
}

TEST(SaveImageFile, InPlaceWriteThatFailsPutsTheOldContentBack)
{
    TempDir dir;
    const Bytes old = BiosBuilder(4096).bytes();
    spit(dir / "a.bin", old);
    fs::create_hard_link(dir / "a.bin", dir / "b.bin");
    // The 64 KiB in-place write fails at 8 KiB, while writing back the 4096 old bytes fits under
    // the same limit.
    ByteStore image = BiosBuilder().store();  // 64 KiB: over the limit below
    const int code = inChild([&] {
        ignoreFileSizeSignal();
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const SaveResult r = saveImageFile(image, (dir / "a.bin").string());
        return r.status == SaveStatus::WriteFailed ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(dir / "a.bin"), old);
    // Both names share the restored content.
    EXPECT_EQ(slurp(dir / "b.bin"), old);
}

TEST(SaveImageFile, KeepsOwnerGroupAndModeOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    TempDir dir;
    // A plain mode and one with the set-user-ID bit; masking with 07777 compares the special bits
    // too.
    for (const mode_t mode : {mode_t{0664}, mode_t{04755}}) {
        const fs::path file = dir / "shared.rom";
        spit(file, {1, 1});
        // Arbitrary ids other than root's, to show that ownership does not fall to the saving
        // user.
        ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ByteStore image = imageOf({3, 0});
        ASSERT_TRUE(saveImageFile(image, file.string()).ok());
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_THAT(slurp(file), ElementsAre(3, 0xFD));
    }
}

// A member of the group saves a group-shared file of root's. Its folder either
// takes the member's files (the old content is copied beside the file, which is
// then written in place) or does not: then no copy can be kept, and the file is
// not touched at all.
struct SharedFolderCase {
    // Used as the test's name suffix.
    const char* name;
    mode_t folderMode;  // the folder belongs to root and the group
    // Whether the member's save is expected to succeed.
    bool saves;
};

class GroupMemberSave : public ::testing::TestWithParam<SharedFolderCase> {};

TEST_P(GroupMemberSave, KeepsOwnerGroupAndModeOrLeavesTheFileAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    TempDir dir;
    // A non-empty reason means the member cannot reach the temporary folder, and the test is
    // skipped.
    if (const std::string reason = memberCannotReach(dir.path()); !reason.empty())
        GTEST_SKIP() << reason;
    const gid_t group = sharingGroup;
    const uid_t member = groupMember;
    ASSERT_EQ(::chown(dir.path().c_str(), 0, group), 0);
    // 0775 lets the group create files in the folder, 0755 does not.
    ASSERT_EQ(::chmod(dir.path().c_str(), GetParam().folderMode), 0);
    const fs::path file = dir / "shared.rom";
    spit(file, {9, 9, 9});
    ASSERT_EQ(::chown(file.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    ByteStore image = imageOf({1, 2, 0});
    const int code = inChild([&] {
        // setgroups and setgid need root, so they must come before setuid; after setuid to the
        // member they would fail.
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(member) != 0)
            return 2;
        const SaveResult r = saveImageFile(image, file.string());
        if (r.ok())
            return 0;
        // Code 1 means refused with exactly this message, 3 refused with any other, 2 that the
        // switch of user failed.
        const bool told = r.message == "Error cant save file: " + file.string() +
                                           "\nIt has to be written in place, and no copy of its old content could be "
                                           "kept beside it (Permission denied). The file was left as it was.";
        return told ? 1 : 3;
    });
    // A writable folder must save, a read-only one must refuse with the message above.
    EXPECT_EQ(code, GetParam().saves ? 0 : 1);
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_uid, 0u);  // still the owner's, and still writable by the group
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_THAT(slurp(file), GetParam().saves ? ElementsAre(1, 2, 0xFD) : ElementsAre(9, 9, 9));
    // In both cases no copy or temporary file is left beside the file.
    EXPECT_THAT(dir.entries(), ElementsAre("shared.rom"));
}

// The case's name becomes the parameter's name in the test listing.
INSTANTIATE_TEST_SUITE_P(Cases, GroupMemberSave,
                         ::testing::Values(SharedFolderCase{"FolderTheMemberMayWriteTo", 0775, true},
                                           SharedFolderCase{"FolderTheMemberMayNotWriteTo", 0755, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- faults injected into the calls a save makes ---------------------------------------

namespace {

// Which file a fault hits: the file saved (by its inode) or any other the save writes.
enum class Where { Target, Other };
// Inode of the file the faults aim at, set by FaultScope.
ino_t faultTarget = 0;
// Whether faults hit that inode or every other regular file.
Where faultWhere = Where::Target;

// Directories and other non-regular files are never hit; with Where::Other every regular file but
// the target is, so recording a folder's inode makes every regular file a target.
bool faultHits(int fd)
{
    struct stat st {};
    ::fstat(fd, &st);
    return S_ISREG(st.st_mode) && (st.st_ino == faultTarget) == (faultWhere == Where::Target);
}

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

// Unhit descriptors get the real fsync; a hit one fails with EIO without syncing.
int failedSync(int fd)
{
    if (!faultHits(fd))
        return ::fsync(fd);
    errno = EIO;
    return -1;
}

// The system's calls again once a test is over, also when it failed.
struct FaultScope {
    // The inode is taken at construction, so the path must exist then.
    FaultScope(const fs::path& target, Where where)
    {
        faultTarget = statOf(target).st_ino;
        faultWhere = where;
    }
    // The destructor also runs when an ASSERT returns early from the test body, so a later test
    // never sees the stubs.
    ~FaultScope() { fileCalls() = FileCalls{::read, ::pwrite, ::fsync}; }
};

// entries() in sorted order, so comparisons do not depend on the directory's listing order.
std::vector<std::string> sortedEntries(const TempDir& dir)
{
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

struct KillCase {
    const char* name;
    // Where::Other is the old-content copy, Where::Target the file itself.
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
        // The stubs are installed in the child only; after fork the parent's fileCalls() keeps the
        // system calls.
        FaultScope fault(file, GetParam().where);
        fileCalls().pwrite = killedWrite;
        saveImageFile(image, file.string());
        return 0;  // not reached: the save is killed in its write
    });
    // -1 means the child was ended by a signal rather than returning.
    EXPECT_EQ(code, -1) << "the save was not killed";

    // The old-content copy's name: the prefix ".sorvane-old-" before the file's own name, beside
    // it.
    const std::string copy = (dir / ".sorvane-old-card.rom").string();
    if (GetParam().where == Where::Other) {
        // Killed while its copy was written: the file was not touched yet, and a
        // half copy is an abandoned temporary file, not an old-content copy.
        EXPECT_EQ(slurp(file), old);
        EXPECT_EQ(interruptedSaveCopy(file.string()), std::nullopt);
        // The half-written copy is left as one abandoned temporary file, not as an old-content
        // copy.
        EXPECT_EQ(temporaryNames(dir).size(), 1u);
    } else {
        EXPECT_NE(slurp(file), old) << "the kill came before the file was written";
        ASSERT_EQ(interruptedSaveCopy(file.string()), copy);
        // The copy gets the file's mode, so whoever can read the file can read its old content.
        EXPECT_EQ(statOf(copy).st_mode & 07777, statOf(file).st_mode & 07777) << "readable by whoever reads the file";
        EXPECT_EQ(interruptedSaveCopy((dir / "other.rom").string()), std::nullopt) << "the copy is named for card.rom";
        // No error is expected: the copy is written back over the file in place.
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
    // Expected SaveStatus; CannotOpen and WriteFailed use different message shapes.
    SaveStatus status;
    // Appended after the file's name in the expected message.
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
    // Value-initialized so r is defined even if the save inside the scope is never reached.
    SaveResult r{};
    {
        // For a file that does not exist yet, the folder's inode is recorded, so with Where::Other
        // every regular file the save writes is hit.
        FaultScope fault(c.exists ? file : dir.path(), c.where);
        fileCalls().fsync = failedSync;
        r = saveImageFile(image, file.string());
    }
    EXPECT_EQ(r.status, c.status);
    const std::string name = file.string();
    // CannotOpen uses the "Error cant save file:" form; a failed write begins with the system's
    // reason instead.
    if (c.status == SaveStatus::CannotOpen)
        EXPECT_EQ(r.message, "Error cant save file: " + name + c.tail);
    else
        EXPECT_EQ(r.message, "Input/output error\nThe file " + name + c.tail);
    if (c.exists)
        EXPECT_EQ(slurp(file), old);
    else
        EXPECT_FALSE(fs::exists(file));
    // A failed sync counts as a failed save, so the edits stay unsaved.
    EXPECT_TRUE(image.hasUnsavedChanges());
    EXPECT_THAT(temporaryNames(dir), ::testing::IsEmpty());
}

// Sync failing on the temporary file before its rename, on a new file, on the old-content copy
// before an in-place write, and on the file written in place.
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
// std::exchange returns the old flag and sets it, so only the first hit write returns a short
// count; every later hit fails with EIO.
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
        // ioChunk + 100 bytes make two pieces, so a stop after the first leaves a write half done.
        ByteStore image = imageOf(Bytes(ioChunk + 100, 0x5A));
        // The first piece goes to disk, then the user stops.
        std::vector<std::int64_t> seen;
        // Reports arrive at 0 before any write and after each piece; only the report at 0 lets the
        // save go on, so it stops after one piece.
        const SaveResult r = saveImageFile(image, file.string(), [&](std::int64_t done, std::int64_t) {
            seen.push_back(done);
            return done == 0;
        });
        // A cancelled save is reported as WriteFailed, with its own first line.
        EXPECT_EQ(r.status, SaveStatus::WriteFailed) << inPlace;
        EXPECT_EQ(r.message, "The save was cancelled.\nThe file " + file.string() + " was left as it was.");
        EXPECT_THAT(seen, ElementsAre(0, std::int64_t(ioChunk))) << inPlace;
        EXPECT_EQ(slurp(file), old) << inPlace;
        const std::vector<std::string> names =
            inPlace ? std::vector<std::string>{"a.bin", "b.bin"} : std::vector<std::string>{"a.bin"};
        // In both cases nothing is added to the folder; the hard link is the only second name.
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
        // The flag is global and would otherwise carry over from an earlier run.
        tornOnce = false;
        fileCalls().pwrite = tearingWrite;
        r = saveImageFile(image, file.string());
    }
    const std::string copy = (dir / ".sorvane-old-card.rom").string();
    EXPECT_EQ(r.status, SaveStatus::WriteFailed);
    // The in-place write failed and writing the old bytes back failed too, so the message names
    // the copy that still holds them.
    EXPECT_EQ(r.message, "Input/output error\nThe old content could not be written back: the file " + file.string() +
                             " may be damaged. Its old content is kept in " + copy + ".");
    EXPECT_NE(slurp(file), old);
    EXPECT_EQ(slurp(copy), old);
    // The copy is still intact, so restoring it is expected to succeed with the stub gone.
    EXPECT_EQ(restoreOldContent(file.string()), std::nullopt);
    EXPECT_EQ(slurp(dir / "other.rom"), old);
    EXPECT_THAT(sortedEntries(dir), ElementsAre("card.rom", "other.rom"));
}

TEST(SaveImageFile, RemovesTheTemporaryFilesOfKilledSavesButNoneInUseAndNoOldContent)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, {1, 2, 3});
    // Three names with six characters after the prefix, two old-content copies, and one with only
    // five characters after the prefix.
    for (const char* name : {".sorvane-AbC123", ".sorvane-x9Y8z7", ".sorvane-LiVe42", ".sorvane-old-card.rom",
                             ".sorvane-old-other.rom", ".sorvane-notes"})
        spit(dir / name, Bytes(100, 7));
    // A save running now holds its temporary file locked.
    const int live = ::open((dir / ".sorvane-LiVe42").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
    ByteStore image = imageOf({4, 0});
    ASSERT_TRUE(saveImageFile(image, file.string()).ok());
    ::close(live);
    // Only the two unlocked six-character temporaries go; the locked one, the five-character name
    // and both old-content copies stay.
    EXPECT_THAT(sortedEntries(dir), ElementsAre(".sorvane-LiVe42", ".sorvane-notes", ".sorvane-old-card.rom",
                                                ".sorvane-old-other.rom", "card.rom"));
    EXPECT_THAT(slurp(dir / ".sorvane-old-card.rom"), ::testing::Each(7)) << "an old-content copy is never touched";
}

TEST(SaveImageFile, InPlaceBesideAnOldContentCopyNobodyRestoredIsRefused)
{
    TempDir dir;
    const fs::path file = dir / "card.rom";
    spit(file, {5, 5});
    fs::create_hard_link(file, dir / "other.rom");
    // An old-content copy left from an interrupted save blocks any in-place write of card.rom
    // until it is dealt with.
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
    // 241 + 7 * 2 = 255 bytes, since the character is two bytes in UTF-8.
    const std::string longUtf8 = std::string(241, 'b') + repeatedUtf8("\u00E9", 7);  // 255 bytes
    EXPECT_EQ(fs::path(oldContentCopy((dir / "card.rom").string())).filename(), ".sorvane-old-card.rom");
    // A non-ASCII byte in the name is kept as it is.
    EXPECT_EQ(fs::path(oldContentCopy((dir / "caf\xE9.rom").string())).filename(), ".sorvane-old-caf\xE9.rom");
    // 250 + 4 = 254 bytes, and with the 13-byte prefix 267, over 255, so the copy's name has to be
    // shortened.
    const std::string a = fs::path(oldContentCopy((dir / longA).string())).filename().string();
    const std::string b = fs::path(oldContentCopy((dir / longB).string())).filename().string();
    const std::string u = fs::path(oldContentCopy((dir / longUtf8).string())).filename().string();
    for (const std::string& name : {a, b, u}) {
        EXPECT_LE(name.size(), 255u) << name;
        EXPECT_TRUE(name.starts_with(".sorvane-old-bbb") || name.starts_with(".sorvane-old-aaa")) << name;
    }
    // Names that differ only in their ending must still give different copies.
    EXPECT_NE(a, b);
    // Not cut inside a character: what is kept of the name is still UTF-8.
    const std::string kept = u.substr(0, u.rfind('-'));
    // The test treats the part before the last '-' as what is kept of the name; the character is
    // 0xC3 0xA9, so a cut inside it would leave 0xC3 last.
    EXPECT_TRUE(kept.back() != '\xC3') << kept;
    // Through a link the copy lies beside the file the link names.
    fs::create_directory(dir / "real");
    spit(dir / "real" / "x.rom", {1});
    fs::create_symlink("real/x.rom", dir / "link.rom");
    // The copy lies in real/, next to the file, not next to the link.
    EXPECT_EQ(oldContentCopy((dir / "link.rom").string()), (dir / "real" / ".sorvane-old-x.rom").string());
}

// ---- saving and the edit history ------------------------------------------------

namespace {

// The file loaded, then one edit committed as one step of the history.
void loadWithOneEdit(ByteStore& image, const Bytes& file)
{
    // load marks the starting content; the edit then becomes one step in the history.
    image.load(file);
    image.writeByte(coreClockPos, 0x90);
    image.commitStep();
}

}  // namespace

TEST(SaveImageFile, LeavesNothingUnsavedAndItsChecksumGoesWithTheLastEdit)
{
    TempDir dir;
    const Bytes file = BiosBuilder(1024).bytes();
    ByteStore image;
    loadWithOneEdit(image, file);
    ASSERT_TRUE(saveImageFile(image, (dir / "card.rom").string()).ok());
    EXPECT_FALSE(image.hasUnsavedChanges());
    // The save stored a new checksum into the last byte of the 1024-byte image.
    ASSERT_NE(image.readByte(1023), file[1023]);

    // One undo reverts both the edit and the checksum, since the save joined its checksum to the
    // last step.
    image.undo();  // the edit and the checksum the save stored for it
    EXPECT_EQ(allBytes(image), file);
    EXPECT_TRUE(image.hasUnsavedChanges());
    // No further step exists: the checksum did not become a step of its own.
    EXPECT_FALSE(image.canUndo());
    image.redo();
    EXPECT_EQ(allBytes(image), slurp(dir / "card.rom"));
    // Redo brings back exactly what is on disk, so the image counts as saved again.
    EXPECT_FALSE(image.hasUnsavedChanges());
}

TEST(SaveImageFile, ThatFailsKeepsTheChangesUnsavedAndTheHistoryAsItWas)
{
    TempDir dir;
    const Bytes file = BiosBuilder(1024).bytes();
    ByteStore image;
    loadWithOneEdit(image, file);
    EXPECT_FALSE(saveImageFile(image, (dir / "no-such-folder" / "x.bin").string()).ok());
    EXPECT_TRUE(image.hasUnsavedChanges());
    // A failed save must not store its checksum into the image.
    EXPECT_EQ(image.readByte(1023), file[1023]);
    image.undo();
    EXPECT_EQ(allBytes(image), file);
    // The history still holds just the one edit.
    EXPECT_FALSE(image.canUndo());
}

// ---- the backup of the original -------------------------------------------------------

namespace {

enum class Kind { Plain, HardLinked, ThroughALink };

struct BackupCase {
    const char* name;
    Kind kind;
};

// An original dump: a mode and times of its own, owned by another user and group
// where the test may give it away.
fs::path writeOriginal(const TempDir& dir, const Bytes& bytes)
{
    // Mode 0640, and when run as root the sharing group's member and group as owners, so the
    // backup has something to keep.
    const fs::path file = dir / "card.rom";
    spit(file, bytes);
    ::chmod(file.c_str(), 0640);
    if (::geteuid() == 0 && ::chown(file.c_str(), groupMember, sharingGroup) != 0)
        ADD_FAILURE() << "cannot give " << file << " to the sharing group";
    // times[0] is the access time and times[1] the modification time; the 500 ns part shows
    // whether the backup keeps sub-second times.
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
    fs::path saved = file;
    if (GetParam().kind == Kind::HardLinked)
        fs::create_hard_link(file, dir / "other.rom");  // written in place: a link to it would be overwritten too
    if (GetParam().kind == Kind::ThroughALink)
        fs::create_symlink("card.rom", saved = dir / "link.rom");
    const fs::path backup = dir / "card.rom.bak";
    // backupName follows the link, so the backup lies beside the real file.
    EXPECT_EQ(backupName(saved.string()), backup.string()) << "beside the file the name leads to";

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
    EXPECT_EQ(kept.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(kept.st_uid, before.st_uid);
    EXPECT_EQ(kept.st_gid, before.st_gid);
    EXPECT_EQ(kept.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(kept.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // One link shows a separate copy; a hard link to the file would change with the next in-place
    // write.
    EXPECT_EQ(kept.st_nlink, 1u) << "a copy of its own, not another name of the file";
    // The progress runs once over the backup and the save together.
    ASSERT_FALSE(reports.empty());
    // Sorted pairs show the done counts never go back across the backup and the save.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // Total covers both jobs: 8192 backup bytes plus 16384 image bytes, 24576.
    EXPECT_EQ(reports.back().second, 8192 + 16384);

    image.writeByte(memClockPos, 0x20);
    const SaveResult again = saveImageFile(image, saved.string(), {}, Backup::KeepOriginal);
    ASSERT_TRUE(again.ok());
    // An empty backup path means no backup was made this time.
    EXPECT_EQ(again.backup, "");
    EXPECT_EQ(slurp(backup), old) << "the backup there is the oldest copy and stays";
    EXPECT_THAT(temporaryNames(dir), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepOriginal,
                         ::testing::Values(BackupCase{"PlainFile", Kind::Plain},
                                           BackupCase{"HardLinkedFile", Kind::HardLinked},
                                           BackupCase{"ThroughASymbolicLink", Kind::ThroughALink}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeepOriginal, OnlyWhereAFileIsReplacedAndAsked)
{
    TempDir dir;
    ByteStore image = BiosBuilder(1024).store();
    // The first save makes a new file, so there is nothing to back up even though a backup was
    // asked for.
    ASSERT_TRUE(saveImageFile(image, (dir / "new.rom").string(), {}, Backup::KeepOriginal).ok());
    spit(dir / "card.rom", BiosBuilder(2048).bytes());
    // Without the backup argument an existing file is replaced without a ".bak".
    ASSERT_TRUE(saveImageFile(image, (dir / "card.rom").string()).ok());
    EXPECT_THAT(sortedEntries(dir), ElementsAre("card.rom", "new.rom"));
}

namespace {

// Hit reads fail with EIO; all others go to the real read.
ssize_t failedRead(int fd, void* data, std::size_t count)
{
    if (!faultHits(fd))
        return ::read(fd, data, count);
    errno = EIO;
    return -1;
}

// Hit writes fail with ENOSPC as if the disk were full.
ssize_t fullDiskWrite(int fd, const void* data, std::size_t count, off_t offset)
{
    if (!faultHits(fd))
        return ::pwrite(fd, data, count, offset);
    errno = ENOSPC;
    return -1;
}

struct BackupFault {
    const char* name;
    // Installs one stub in fileCalls(); a null function means no stub and a progress that stops
    // instead.
    std::function<void()> fault;  // on the calls of a save, given what the fault hits
    Where where;
    bool longName = false;
    // The strerror text expected in the message; an empty string marks the user's stop.
    const char* why;  // in the message; empty: stopped by the user
};

class BackupThatFails : public ::testing::TestWithParam<BackupFault> {};

}  // namespace

TEST_P(BackupThatFails, StopsTheSaveAndChangesNothing)
{
    const BackupFault& c = GetParam();
    TempDir dir;
    // 251 + 4 = 255 bytes fits, but with ".bak" it becomes 259 and the backup name is refused.
    const fs::path file = dir / (c.longName ? std::string(251, 'a') + ".rom" : std::string("card.rom"));
    const Bytes old = BiosBuilder(4096).bytes();
    spit(file, old);
    ByteStore image;
    image.load(BiosBuilder(4096).bytes());
    image.writeByte(coreClockPos, 0x90);
    image.commitStep();
    const Bytes edited = allBytes(image);
    SaveResult r{};
    {
        FaultScope scope(file, c.where);
        // Only StoppedByTheUser has no fault; the too-long name has an empty one, so it runs
        // without stubs and with the default progress.
        if (c.fault)
            c.fault();
        const Progress stop = [](std::int64_t, std::int64_t) { return false; };
        // The stopping progress is passed only when there is no fault, so the other cases fail on
        // their own fault.
        r = saveImageFile(image, file.string(), c.fault ? Progress() : stop, Backup::KeepOriginal);
    }
    // A non-empty reason selects the backup-failed branch, an empty one the cancelled branch.
    if (*c.why) {
        EXPECT_EQ(r.status, SaveStatus::CannotOpen);
        EXPECT_EQ(r.message, "Error cant save file: " + file.string() + "\nNo backup of the original could be kept as " +
                                 file.string() + ".bak (" + c.why + "). The file was left as it was.");
        // A save stopped by its backup stores no checksum in the image.
        EXPECT_EQ(allBytes(image), edited) << "nothing was written: the checksum byte is not stored";
    } else {
        EXPECT_EQ(r.message, "The save was cancelled.\nThe file " + file.string() + " was left as it was.");
    }
    EXPECT_EQ(slurp(file), old);
    // A failed backup leaves no partial ".bak" and no temporary file.
    EXPECT_THAT(dir.entries(), ElementsAre(file.filename().string())) << "no backup, half or whole, no temporary file";
    EXPECT_TRUE(image.hasUnsavedChanges());
}

// Reading the file, writing the backup, syncing it, a name too long for ".bak", and a stop by the
// user.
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

TEST(SavedOver, KeepsTheOriginalOnlyAtTheFirstSaveOverAFileSinceTheImageWasOpened)
{
    TempDir dir;
    const std::string file = (dir / "card.rom").string();
    SavedOver session;
    // Nothing has been saved this session, so the first save over a file asks for a backup.
    EXPECT_EQ(session.backupFor(file), Backup::KeepOriginal);
    session.saved(file);
    // A different spelling of the same path counts as the same file, so no second backup.
    EXPECT_EQ(session.backupFor((dir / "." / "card.rom").string()), Backup::No) << "the same file, however named";
    EXPECT_EQ(session.backupFor((dir / "other.rom").string()), Backup::KeepOriginal);
    // clear() forgets every saved file, so the next save over card.rom keeps a backup again.
    session.clear();  // another image opened
    EXPECT_EQ(session.backupFor(file), Backup::KeepOriginal);
}
