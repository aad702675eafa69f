// sorvane-cli set, apply and fix-checksum before they write: the refusal of an
// image that breaks a ROM check the file passed, and FILE.bak kept by --in-place.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "cli/clirun.h"
#include "support/casename.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

// The whole warning for an image whose bytes 74-77 name no known device; every refusal prints it,
// and the forced save prints it after warning:.
constexpr const char* deviceWords =
    "Bytes 74-77 (the sub vendor and sub system IDs) no longer name a known device: drivers and this editor may not "
    "know the card.";

// One save attempt: the image card.rom starts with, the command line, the expected exit code and
// full stderr, and whether the new sub vendor ID reached the file.
struct RefusalCase {
    const char* name;
    Bytes image;
    std::vector<std::string> args;  // after the command's FILE; "PROFILE" stands for a profile's file
    int code;
    std::string err;  // all of stderr
    bool saves;       // card.rom takes the new sub vendor ID
};

class CliSaveCheck : public ::testing::TestWithParam<RefusalCase> {};

// Bytes 74-77 set to 11 11 11 11 name no known device, so the file already fails the check that
// the edit would otherwise break.
Bytes withUnknownDevice()
{
    return BiosBuilder().at(74, {0x11, 0x11, 0x11, 0x11}).fixChecksum().bytes();
}

}  // namespace

TEST_P(CliSaveCheck, RefusesAnImageThatBreaksACheckTheFilePassedUnlessForced)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    const std::string file = write(dir, "card.rom", c.image);
    const std::string profile = writeText(dir, "profile.json", R"({"sub_vendor_id": "1234"})");
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(a == "FILE" ? file : a == "PROFILE" ? profile : a);
    const CliRun r = cli(dir, args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.err, c.err);
    // Byte 74 is the low byte of the little-endian sub vendor ID, so 0x34 from 1234 shows that the
    // edit was written.
    EXPECT_EQ(slurp(file)[74] == 0x34, c.saves);
    if (!c.saves) {
        // A refused save leaves the whole file byte for byte, not only byte 74.
        EXPECT_EQ(slurp(file), c.image);
    }
    EXPECT_THAT(r.out, HasSubstr("sub vendor ID")) << "the changes are shown all the same";
}

// Set, apply and a dry run without --in-place all refuse with exit 1 and the same two lines;
// --force saves with exit 0 and only the warning; an image that already failed the check saves
// with no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSaveCheck,
    ::testing::Values(
        RefusalCase{"Set", BiosBuilder().bytes(), {"set", "FILE", "--in-place", "--sub-vendor-id", "1234"}, 1,
                    std::string(deviceWords) + "\nNot saved: --force saves it anyway.\n", false},
        RefusalCase{"Apply", BiosBuilder().bytes(), {"apply", "PROFILE", "FILE", "--in-place"}, 1,
                    std::string(deviceWords) + "\nNot saved: --force saves it anyway.\n", false},
        // A dry run says what the save would do.
        RefusalCase{"DryRun", BiosBuilder().bytes(), {"set", "FILE", "--sub-vendor-id", "1234"}, 1,
                    std::string(deviceWords) + "\nNot saved: --force saves it anyway.\n", false},
        RefusalCase{"Forced", BiosBuilder().bytes(), {"set", "FILE", "--in-place", "--force", "--sub-vendor-id", "1234"},
                    0, "warning: " + std::string(deviceWords) + "\n", true},
        // The file named no known device already: nothing to ask.
        RefusalCase{"CheckFailedOnTheFile", withUnknownDevice(),
                    {"apply", "PROFILE", "FILE", "--in-place"}, 0, "", true}),
    [](const auto& info) { return caseName(info.param.name); });

// The command runs inside the folder with the bare name card.rom, and the message names the backup
// by that same relative name.
TEST(CliBackup, NamesTheBackupAsTheFileWasNamed)
{
    TempDir dir;
    write(dir, "card.rom", BiosBuilder().bytes());
    const CliRun r = cliIn(dir, {"set", "card.rom", "--in-place", "--core-clock", "250"},
                           "cd " + shellQuoted(dir.path().string()) + " && ");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Kept card.rom as it was in card.rom.bak.\n"));
}

// The first in-place save copies the file to FILE.bak; the second finds that backup, prints no
// Kept line and leaves it alone, so the backup keeps the oldest content.
TEST(CliBackup, InPlaceKeepsTheFileAsItWasOnceAndNeverReplacesABackup)
{
    TempDir dir;
    const Bytes original = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", original);
    const CliRun first = cli(dir, {"set", file, "--in-place", "--core-clock", "250"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("Kept " + file + " as it was in " + file + ".bak.\n"));
    EXPECT_EQ(slurp(file + ".bak"), original);

    const CliRun second = cli(dir, {"set", file, "--in-place", "--core-clock", "300"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_THAT(second.out, ::testing::Not(HasSubstr("Kept")));
    EXPECT_EQ(slurp(file + ".bak"), original) << "the oldest copy stays";
    EXPECT_THAT(dir.entries(), UnorderedElementsAre("card.rom", "card.rom.bak"));
}

// --no-backup and -o both skip the backup, so the folder holds only the two files the test wrote.
TEST(CliBackup, NoBackupAndOutputToAnotherFileKeepNone)
{
    TempDir dir;
    const std::string file = write(dir, "card.rom", BiosBuilder().bytes());
    const std::string out = write(dir, "out.rom", BiosBuilder(4096).bytes());
    ASSERT_EQ(cli(dir, {"fix-checksum", file, "--in-place", "--no-backup"}).code, 0);
    ASSERT_EQ(cli(dir, {"fix-checksum", file, "-o", out}).code, 0);
    EXPECT_THAT(dir.entries(), UnorderedElementsAre("card.rom", "out.rom"));
}

// 251 characters plus .rom make a 255-character name; adding .bak makes 259, which the system
// refuses as File name too long, so the save stops before the file is touched.
TEST(CliBackup, ThatCannotBeMadeStopsTheSave)
{
    TempDir dir;
    // The name fits the folder, the name with ".bak" does not.
    const std::string name = std::string(251, 'c') + ".rom";
    const Bytes original = BiosBuilder().bytes();
    const std::string file = write(dir, name, original);
    const CliRun r = cli(dir, {"set", file, "--in-place", "--core-clock", "250"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error cant save file: " + file + "\nNo backup of the original could be kept as " + file +
                         ".bak (File name too long). The file was left as it was.\n");
    EXPECT_EQ(slurp(file), original);
    EXPECT_THAT(dir.entries(), UnorderedElementsAre(name));

    // With --no-backup no .bak name is needed, so the same save goes through.
    ASSERT_EQ(cli(dir, {"set", file, "--in-place", "--no-backup", "--core-clock", "250"}).code, 0);
    EXPECT_NE(slurp(file), original);
}

namespace {

// The kinds of entry that can hold the name FILE.bak without being a regular file.
enum class BakKind { Folder, LinkToNothing, Fifo };

struct BakCase {
    const char* name;
    BakKind kind;
    const char* takenBy;
};

class CliBackupName : public ::testing::TestWithParam<BakCase> {};

}  // namespace

// With FILE.bak already taken, the save stops with exit 1, names what holds the name, prints no
// Saved line and leaves both entries as they were.
TEST_P(CliBackupName, TakenByWhatIsNoFileStopsTheSave)
{
    const BakCase& c = GetParam();
    TempDir dir;
    const Bytes original = BiosBuilder().bytes();
    const std::string file = write(dir, "card.rom", original);
    const std::string bak = file + ".bak";
    switch (c.kind) {
    case BakKind::Folder: std::filesystem::create_directory(bak); break;
    // The target gone.rom is never created, so the link leads to no file.
    case BakKind::LinkToNothing: std::filesystem::create_symlink("gone.rom", bak); break;
    case BakKind::Fifo: ASSERT_EQ(::mkfifo(bak.c_str(), 0600), 0); break;
    }
    const CliRun r = cli(dir, {"set", file, "--in-place", "--core-clock", "250"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error cant save file: " + file + "\nNo backup of the original could be kept as " + bak +
                         " (that name is taken by " + c.takenBy + "). The file was left as it was.\n");
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Saved")));
    EXPECT_EQ(slurp(file), original);
    EXPECT_THAT(dir.entries(), UnorderedElementsAre("card.rom", "card.rom.bak"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CliBackupName,
                         ::testing::Values(BakCase{"Folder", BakKind::Folder, "a folder"},
                                           BakCase{"LinkToNothing", BakKind::LinkToNothing,
                                                   "a symbolic link that leads to no file"},
                                           BakCase{"Fifo", BakKind::Fifo, "a FIFO"}),
                         [](const auto& info) { return caseName(info.param.name); });
