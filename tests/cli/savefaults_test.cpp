// sorvane-cli writing where the file system fails or the file is not a plain one:
// a full disk, a target that is a folder, a dangling link, a hard-linked file and a
// group-shared file saved by a member. (A file-size limit and a folder that does
// not exist are in edit_test.cpp.) A failed write leaves the old file byte for byte
// and says why; a write in place or through a link leaves the new content
// complete. No temporary file is ever left.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/clirun.h"
#include "support/savefaults.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

enum class Fault { FullDisk, FolderTarget, DanglingLink, HardLink, GroupShared, GroupSharedClosedFolder };

struct FaultCase {
    const char* name;
    Fault fault;
};

struct stat statOf(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st;
}

// A fault's files and the command that meets it.
struct Scene {
    std::vector<std::string> args;
    fs::path watched;   // the file whose bytes tell the outcome
    Bytes old;          // its bytes before, for a write that must fail
    std::string error;  // a part of stderr for a write that must fail
    std::string asWho;  // a shell prefix that runs the program as another user
};

// 48 KiB of disk with a 4 KiB file on it: the 64 KiB image cannot fit.
std::string onAFullDisk(const TempDir& dir, std::unique_ptr<SmallDisk>& disk, Scene& scene)
{
    disk = std::make_unique<SmallDisk>(dir / "disk", 48 * 1024);
    if (!disk->skipReason.empty())
        return disk->skipReason;
    scene.watched = dir / "disk" / "old.rom";
    spit(scene.watched, scene.old = BiosBuilder(4096).bytes());
    scene.args.insert(scene.args.end(), {"-o", scene.watched.string()});
    scene.error = "No space left on device";
    return {};
}

std::string sharedWithTheGroup(Fault fault, const TempDir& dir, const std::string& source, Scene& scene)
{
    if (::geteuid() != 0)
        return "running the program as another user needs root";
    if (std::string reason = memberCannotReach(dir.path()); !reason.empty())
        return reason;
    shareWithTheGroup(dir.path(), source, fault == Fault::GroupShared ? 0775 : 0755);
    scene.watched = source;
    if (fault == Fault::GroupSharedClosedFolder) {
        scene.old = BiosBuilder().balanced();
        scene.error = noRoomForTheOldContent(source);
        scene.args.push_back("--no-backup");  // else the backup is what the folder refuses first
    }
    scene.args.push_back("--in-place");
    scene.asWho = "setpriv --reuid=" + std::to_string(groupMember) + " --regid=" + std::to_string(sharingGroup) +
                  " --clear-groups ";
    return {};
}

// The files of a fault as they are before the command runs on source; why the
// test is skipped when this machine cannot make them.
std::string arrange(Fault fault, const TempDir& dir, std::unique_ptr<SmallDisk>& disk, const std::string& source,
                    Scene& scene)
{
    scene.args = {"set", source, "--core-clock", "300"};
    switch (fault) {
    case Fault::FullDisk: return onAFullDisk(dir, disk, scene);
    case Fault::FolderTarget:
        fs::create_directory(dir / "folder.rom");
        scene.watched = dir / "folder.rom" / "inside.rom";
        spit(scene.watched, scene.old = BiosBuilder(4096).bytes());
        scene.args.insert(scene.args.end(), {"-o", (dir / "folder.rom").string()});
        scene.error = "Error cant save file: " + (dir / "folder.rom").string();
        break;
    case Fault::DanglingLink:
        fs::create_symlink("made.rom", dir / "link.rom");
        scene.watched = dir / "made.rom";
        scene.args.insert(scene.args.end(), {"-o", (dir / "link.rom").string()});
        break;
    case Fault::HardLink:
        fs::create_hard_link(source, dir / "other.rom");
        scene.watched = dir / "other.rom";
        scene.args.push_back("--in-place");
        break;
    case Fault::GroupShared:
    case Fault::GroupSharedClosedFolder: return sharedWithTheGroup(fault, dir, source, scene);
    }
    return {};
}

// The watched file holds the new image whole, or its old bytes and stderr says why.
void expectTheOutcome(const CliRun& r, const Scene& scene, std::size_t imageSize)
{
    if (scene.error.empty()) {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("Saved "));
        const Bytes saved = slurp(scene.watched);
        ASSERT_EQ(saved.size(), imageSize);
        EXPECT_EQ(saved[coreClockPos], 0x2C);  // 300 = 0x012C
        EXPECT_EQ(saved[coreClockPos + 1], 0x01);
        unsigned sum = 0;
        for (const std::uint8_t b : saved)
            sum += b;
        EXPECT_EQ(sum % 256, 0u) << "the checksum byte is stored";
    } else {
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.err, HasSubstr(scene.error));
        EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Saved")));
        EXPECT_EQ(slurp(scene.watched), scene.old);
    }
}

// What the file is stays what it was.
void expectWhatTheFileIs(Fault fault, const TempDir& dir, const std::string& source, const fs::path& watched)
{
    if (fault == Fault::DanglingLink) {
        EXPECT_TRUE(fs::is_symlink(dir / "link.rom"));
    }
    if (fault == Fault::HardLink) {
        EXPECT_EQ(slurp(source), slurp(watched));
        EXPECT_EQ(statOf(source).st_ino, statOf(watched).st_ino);
    }
    if (fault == Fault::GroupShared || fault == Fault::GroupSharedClosedFolder) {
        const struct stat st = statOf(source);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_gid, sharingGroup);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
}

}  // namespace

class CliSaveFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CliSaveFault, KeepsTheOldFileOrWritesTheNewOneWhole)
{
    const Fault fault = GetParam().fault;
    TempDir dir;
    std::unique_ptr<SmallDisk> disk;  // unmounted before the folder goes
    const Bytes image = BiosBuilder().balanced();
    const std::string source = write(dir, "card.rom", image);
    Scene scene;
    if (const std::string skip = arrange(fault, dir, disk, source, scene); !skip.empty())
        GTEST_SKIP() << skip;

    const CliRun r = cliIn(dir, scene.args, "timeout 20 " + scene.asWho);
    ASSERT_NO_FATAL_FAILURE(expectTheOutcome(r, scene, image.size()));
    EXPECT_THAT(temporaryFilesIn(scene.watched.parent_path()), ::testing::IsEmpty());
    EXPECT_THAT(temporaryFilesIn(dir.path()), ::testing::IsEmpty());
    expectWhatTheFileIs(fault, dir, source, scene.watched);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliSaveFault,
                         ::testing::Values(FaultCase{"FullDisk", Fault::FullDisk},
                                           FaultCase{"TargetIsAFolder", Fault::FolderTarget},
                                           FaultCase{"DanglingLink", Fault::DanglingLink},
                                           FaultCase{"HardLink", Fault::HardLink},
                                           FaultCase{"GroupSharedFileSavedByAMember", Fault::GroupShared},
                                           FaultCase{"GroupSharedFileInAFolderTheMemberCannotWriteTo",
                                                     Fault::GroupSharedClosedFolder}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save in place that was killed left the file's old content beside it: every
// command that reads the file names the copy on stderr, and goes on.
TEST(CliInterruptedSave, ReadingTheFileNamesTheKeptOldContent)
{
    TempDir dir;
    const Bytes image = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", image);
    const std::string warning = "warning: " + file + ": a save of this file was interrupted; the content it had before "
                                "is kept in " + (dir / ".sorvane-old-card.rom").string() + ".\n";
    EXPECT_EQ(cli(dir, {"info", file}).err, "");
    spit(dir / ".sorvane-old-card.rom", image);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", file}, {"search", file, "--hex", "55AA"}, {"set", file, "--tv-mode", "PAL"}}) {
        const CliRun r = cli(dir, args);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, warning) << args[0];
    }
    EXPECT_EQ(slurp(dir / ".sorvane-old-card.rom"), image);
}
