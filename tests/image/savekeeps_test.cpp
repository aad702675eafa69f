// What a save keeps of the file it replaces: its name, links, owner, group and mode.

#include "image/fileio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "savehelpers.h"
#include "support/biosbuilder.h"
#include "support/recordingmessages.h"
#include "support/savefaults.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Each name is exactly `length` characters (length − 4 letters plus ".rom"); 255 is the longest
// name most Linux file systems allow.
TEST(SaveImageFile, NameOfTheLongestLengthSaves)
{
    TempDir dir;
    for (std::size_t length : {248u, 255u}) {
        const fs::path file = dir / (std::string(length - 4, 'n') + ".rom");
        spit(file, {1, 2, 3});
        ByteStore image = imageOf({7, 0});
        const SaveResult r = saveImageFile(image, file.string());
        EXPECT_TRUE(r.ok()) << length << ": " << r.message;
        // The save sets the last byte so that all bytes sum to 0 modulo 256: 7 + 0xF9 = 0x100.
        EXPECT_THAT(slurp(file), ElementsAre(7, 0xF9)) << length;
    }
}

TEST(SaveImageFile, DanglingLinkCreatesItsTargetAndALoopIsReported)
{
    TempDir dir;
    // The link is relative, so "made.bin" resolves in the same folder and does not exist yet.
    fs::create_symlink("made.bin", dir / "link.bin");
    ByteStore image = imageOf({1, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "link.bin").string()).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_THAT(slurp(dir / "made.bin"), ElementsAre(1, 0xFF));

    // a.bin and b.bin point at each other, so opening either fails with ELOOP, and both links must
    // survive the failed save.
    fs::create_symlink("b.bin", dir / "a.bin");
    fs::create_symlink("a.bin", dir / "b.bin");
    const SaveResult loop = saveImageFile(image, (dir / "a.bin").string());
    EXPECT_EQ(loop.status, SaveStatus::CannotOpen);
    EXPECT_TRUE(fs::is_symlink(dir / "a.bin"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.bin"));
    RecordingMessages messages;
    // saveFile shows the failure through `messages`: the path and the system's text for ELOOP on
    // separate lines.
    EXPECT_FALSE(saveFile(image, (dir / "a.bin").string(), messages));
    EXPECT_THAT(messages.shown,
                ElementsAre("Error cant save file: " + (dir / "a.bin").string() + "\nToo many levels of symbolic links"));
}

// With a second name, replacing the file by renaming would split the names, so the inode and the
// link count of 2 show the bytes went into the same file.
TEST(SaveImageFile, HardLinkedFileIsWrittenInPlaceForEveryName)
{
    TempDir dir;
    spit(dir / "a.bin", {5, 5, 5});
    fs::create_hard_link(dir / "a.bin", dir / "b.bin");
    const ino_t inode = statOf(dir / "a.bin").st_ino;
    ByteStore image = imageOf({1, 2, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "a.bin").string()).ok());
    EXPECT_THAT(slurp(dir / "b.bin"), ElementsAre(1, 2, 0xFD));
    EXPECT_EQ(statOf(dir / "a.bin").st_ino, inode);
    EXPECT_EQ(statOf(dir / "a.bin").st_nlink, 2u);
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    // No temporary or old-content file is left beside the two names.
    EXPECT_THAT(names, ElementsAre("a.bin", "b.bin"));
}

TEST(SaveImageFile, InPlaceWriteThatFailsPutsTheOldContentBack)
{
    TempDir dir;
    const Bytes old = BiosBuilder(4096).bytes();
    spit(dir / "a.bin", old);
    fs::create_hard_link(dir / "a.bin", dir / "b.bin");
    ByteStore image = BiosBuilder().store();  // 64 KiB: over the limit below
    // The size limit is set in a child so that it does not hold for the test process.
    const int code = inChild([&] {
        // Without this, SIGXFSZ would end the child, and the write would not return an error.
        ignoreFileSizeSignal();
        // Writes past 8192 bytes fail, while the 4096 old bytes still fit when they are put back.
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const SaveResult r = saveImageFile(image, (dir / "a.bin").string());
        // Exit code 0 only for a WriteFailed result, so the parent checks both the status and the
        // restored bytes.
        return r.status == SaveStatus::WriteFailed ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(dir / "a.bin"), old);
    EXPECT_EQ(slurp(dir / "b.bin"), old);
}

TEST(SaveImageFile, KeepsOwnerGroupAndModeOfTheFileItReplaces)
{
    // Only root can hand a file to user 1234 and group 5678.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    TempDir dir;
    // 04755 carries the set-user-ID bit, which the 07777 mask below also compares.
    for (const mode_t mode : {mode_t{0664}, mode_t{04755}}) {
        const fs::path file = dir / "shared.rom";
        spit(file, {1, 1});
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
    // A non-empty reason means the member cannot reach the folder, and the test is skipped.
    if (const std::string reason = memberCannotReach(dir.path()); !reason.empty())
        GTEST_SKIP() << reason;
    const gid_t group = sharingGroup;
    const uid_t member = groupMember;
    ASSERT_EQ(::chown(dir.path().c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), GetParam().folderMode), 0);
    const fs::path file = dir / "shared.rom";
    spit(file, {9, 9, 9});
    ASSERT_EQ(::chown(file.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    ByteStore image = imageOf({1, 2, 0});
    const int code = inChild([&] {
        // Supplementary groups and the group go first, because setuid drops the right to change
        // them; exit code 2 is never expected, so a failed switch fails the test.
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(member) != 0)
            return 2;
        const SaveResult r = saveImageFile(image, file.string());
        if (r.ok())
            return 0;
        // Exit code 1 only for this exact message, and 3 for any other failure.
        const bool told = r.message == "Error cant save file: " + file.string() +
                                           "\nIt has to be written in place, and no copy of its old content could be "
                                           "kept beside it (Permission denied). The file was left as it was.";
        return told ? 1 : 3;
    });
    EXPECT_EQ(code, GetParam().saves ? 0 : 1);
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_uid, 0u);  // still the owner's, and still writable by the group
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_THAT(slurp(file), GetParam().saves ? ElementsAre(1, 2, 0xFD) : ElementsAre(9, 9, 9));
    // Neither outcome leaves a copy or temporary file behind.
    EXPECT_THAT(dir.entries(), ElementsAre("shared.rom"));
}

// Each instance is named after its case's `name`.
INSTANTIATE_TEST_SUITE_P(Cases, GroupMemberSave,
                         ::testing::Values(SharedFolderCase{"FolderTheMemberMayWriteTo", 0775, true},
                                           SharedFolderCase{"FolderTheMemberMayNotWriteTo", 0755, false}),
                         [](const auto& info) { return std::string(info.param.name); });
