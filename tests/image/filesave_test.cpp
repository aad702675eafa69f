// Saving an image: the checksum, the bytes written, the messages, the edit history.

#include "image/fileio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/biosbuilder.h"
#include "support/imagecontents.h"
#include "support/recordingmessages.h"

using namespace sorvane;
using namespace sorvane::test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST(SaveImageFile, StoresTheChecksumInTheLastByteAndWritesTheWholeImage)
{
    TempDir dir;
    ByteStore image;
    image.assign({0x01, 0x02, 0x00});
    RecordingMessages messages;
    EXPECT_TRUE(saveFile(image, (dir / "out.bin").string(), messages));
    EXPECT_THAT(messages.shown, ElementsAre("File saved."));
    EXPECT_THAT(slurp(dir / "out.bin"), ElementsAre(0x01, 0x02, 0xFD));
    EXPECT_EQ(image.readByte(2), 0xFD);
    EXPECT_FALSE(image.isByteChanged(2));  // a plain store, no mark
    EXPECT_THAT(dir.entries(), ElementsAre("out.bin"));  // no temporary file left behind
}

TEST(SaveImageFile, SavedImageReadsBackGreen)
{
    TempDir dir;
    ByteStore image = BiosBuilder().store();
    image.writeByte(coreClockPos, 0x90);  // an edit: the stored checksum is now wrong
    ASSERT_TRUE(saveImageFile(image, (dir / "x.rom").string()).ok());
    const Bytes saved = slurp(dir / "x.rom");
    unsigned sum = 0;
    for (std::uint8_t b : saved)
        sum += b;
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(saved, allBytes(image));
    // Saving again without edits writes the same bytes.
    ASSERT_TRUE(saveImageFile(image, (dir / "x.rom").string()).ok());
    EXPECT_EQ(slurp(dir / "x.rom"), saved);
}

// Through a new file renamed over the old one, and in place (a second name, a hard
// link, keeps the rename away): what was past the image's end is gone either way.
TEST(SaveImageFile, OverALongerFileLeavesExactlyTheImage)
{
    for (const bool inPlace : {false, true}) {
        TempDir dir;
        spit(dir / "old.bin", Bytes(8192, 0xEE));
        if (inPlace)
            fs::create_hard_link(dir / "old.bin", dir / "other.bin");
        ByteStore image;
        image.assign(Bytes(4096, 0x11));
        const SaveResult r = saveImageFile(image, (dir / "old.bin").string());
        EXPECT_EQ(r.message, "File saved.") << inPlace;
        const Bytes saved = allBytes(image);
        ASSERT_EQ(saved.size(), 4096u);
        EXPECT_EQ(slurp(dir / "old.bin"), saved) << inPlace;
        if (inPlace) {
            EXPECT_EQ(slurp(dir / "other.bin"), saved);
        }
    }
}

TEST(SaveImageFile, KeepsTheModeOfTheFileItReplaces)
{
    TempDir dir;
    spit(dir / "m.bin", {0});
    fs::permissions(dir / "m.bin", fs::perms::owner_read | fs::perms::owner_write);
    ByteStore image;
    image.assign({1, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "m.bin").string()).ok());
    EXPECT_EQ(fs::status(dir / "m.bin").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SaveImageFile, GivesANewFileTheModeOfTheUmask)
{
    TempDir dir;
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
    fs::create_symlink("real.bin", dir / "link.bin");
    ByteStore image;
    image.assign({1, 0});
    ASSERT_TRUE(saveImageFile(image, (dir / "link.bin").string()).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_THAT(slurp(dir / "real.bin"), ElementsAre(1, 0xFF));
}

TEST(SaveImageFile, WhereNoFileCanBeMadeReportsTheNameAndChangesNothing)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    spit(dir / "folder" / "inside.bin", {7});
    for (const fs::path& target : {dir / "no-such-folder" / "x.bin", dir / "folder"}) {
        ByteStore image;
        image.assign({0x01, 0x02, 0x33});
        RecordingMessages messages;
        EXPECT_FALSE(saveFile(image, target.string(), messages)) << target;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].substr(0, messages.shown[0].find('\n')), "Error cant save file: " + target.string());
        EXPECT_EQ(image.readByte(2), 0x33) << "the last byte keeps its value";
    }
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    EXPECT_THAT(slurp(dir / "folder" / "inside.bin"), ElementsAre(7));
    EXPECT_THAT(dir.entries(), ElementsAre("folder"));
}

TEST(SaveImageFile, EmptyImageWritesNothing)
{
    TempDir dir;
    spit(dir / "kept.bin", {4, 5, 6});
    ByteStore empty;
    RecordingMessages messages;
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
    ByteStore image = BiosBuilder().store();  // 64 KiB: cannot fit under the limit below
    image.writeByte(coreClockPos, 0x90);

    // A child with a small file size limit: every write past it fails (root ignores
    // permissions, not this limit).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ignoreFileSizeSignal();  // what both programs do at start
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const SaveResult r = saveImageFile(image, file.string());
        const bool told = r.message.find(file.string()) != std::string::npos;
        ::_exit(r.status == SaveStatus::WriteFailed && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's save did not fail as a write error";
    EXPECT_EQ(slurp(file), old);
    EXPECT_THAT(dir.entries(), ElementsAre("card.rom"));
}

// ---- saving and the edit history ------------------------------------------------

namespace {

// The file loaded, then one edit committed as one step of the history.
void loadWithOneEdit(ByteStore& image, const Bytes& file)
{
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
    ASSERT_NE(image.readByte(1023), file[1023]);

    image.undo();  // the edit and the checksum the save stored for it
    EXPECT_EQ(allBytes(image), file);
    EXPECT_TRUE(image.hasUnsavedChanges());
    EXPECT_FALSE(image.canUndo());
    image.redo();
    EXPECT_EQ(allBytes(image), slurp(dir / "card.rom"));
    EXPECT_FALSE(image.hasUnsavedChanges());
}

// The checksum a save stores is no edit: a step undone before the save can be
// done again, and undo and redo still give back the exact bytes of each state.
TEST(SaveImageFile, AfterAnUndoKeepsTheStepToRedo)
{
    TempDir dir;
    const Bytes file = BiosBuilder(1024).bytes();
    ByteStore image;
    image.load(file);
    image.writeByte(coreClockPos, 0x90);
    image.commitStep();
    const Bytes firstEdit = allBytes(image);
    image.writeByte(memClockPos, 0x44);
    image.commitStep();
    const Bytes bothEdits = allBytes(image);
    image.undo();

    ASSERT_TRUE(saveImageFile(image, (dir / "card.rom").string()).ok());
    const Bytes saved = slurp(dir / "card.rom");
    ASSERT_TRUE(image.canRedo());
    image.redo();
    EXPECT_EQ(allBytes(image), bothEdits);
    EXPECT_TRUE(image.hasUnsavedChanges());
    image.undo();
    EXPECT_EQ(allBytes(image), saved);
    EXPECT_FALSE(image.hasUnsavedChanges());
    image.undo();
    EXPECT_EQ(allBytes(image), file);
    image.redo();
    EXPECT_EQ(allBytes(image), saved);
    EXPECT_NE(saved, firstEdit);  // the save did store a checksum
}

TEST(SaveImageFile, ThatFailsKeepsTheChangesUnsavedAndTheHistoryAsItWas)
{
    TempDir dir;
    const Bytes file = BiosBuilder(1024).bytes();
    ByteStore image;
    loadWithOneEdit(image, file);
    EXPECT_FALSE(saveImageFile(image, (dir / "no-such-folder" / "x.bin").string()).ok());
    EXPECT_TRUE(image.hasUnsavedChanges());
    EXPECT_EQ(image.readByte(1023), file[1023]);
    image.undo();
    EXPECT_EQ(allBytes(image), file);
    EXPECT_FALSE(image.canUndo());
}
