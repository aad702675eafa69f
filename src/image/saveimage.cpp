// Saving the image: its checksums stored (checksums.h), the file written whole,
// and what the user is told about it.

#include <csignal>
#include <filesystem>

#include "image/fileio.h"
#include "image/checksums.h"

namespace sorvane {

namespace {

std::string whatWasLeft(const WriteOutcome& outcome, const std::string& fileName)
{
    switch (outcome.left) {
    case FileLeft::AsItWas: return "The file " + fileName + " was left as it was.";
    case FileLeft::NotCreated: return "The file " + fileName + " was not created.";
    case FileLeft::Damaged: break;
    }
    return "The old content could not be written back: the file " + fileName +
           " may be damaged. Its old content is kept in " + outcome.keptCopy + ".";
}

// "File saved.", and where the original was kept when the save made a backup:
// by its name alone when it lies beside the file, as it does unless a link led elsewhere.
std::string savedMessage(const std::string& fileName, const std::string& backup)
{
    if (backup.empty())
        return savedText;
    const std::filesystem::path kept(backup);
    const bool beside = kept.parent_path() == std::filesystem::path(fileName).parent_path();
    return std::string(savedText) + " The original is kept as " + (beside ? kept.filename().string() : backup) + ".";
}

}  // namespace

SaveResult saveImageFile(ByteStore& image, const std::string& fileName, const Progress& progress, Backup backup)
{
    return saveImageFileWith(image, fileName, [&](std::span<const std::uint8_t> bytes) {
        return writeFileAtomically(fileName, bytes, progress, backup);
    });
}

SaveResult saveImageFileWith(ByteStore& image, const std::string& fileName, const ImageWriter& write)
{
    if (image.empty())
        return {SaveStatus::Empty, nothingToSaveText, {}, {}};
    // The checksums go in as plain stores (no mark, no redraw), part of the
    // user's last step.
    image.commitStep();
    const std::vector<ChecksumByte> previous = storeChecksums(image);
    const WriteOutcome outcome = write(image.bytes());
    if (!outcome.ok() && outcome.beforeWriting)
        restoreChecksums(image, previous);  // nothing was written: the bytes stay
    image.commitStep(StepJoin::Previous);
    if (outcome.ok()) {
        image.markSaved();
        return {SaveStatus::Saved, savedMessage(fileName, outcome.backup), outcome.stamp, outcome.backup};
    }
    // The described first line, then why: a missing folder, a loop of links.
    if (outcome.beforeWriting)
        return {SaveStatus::CannotOpen, cantSavePrefix + fileName + "\n" + outcome.error, {}, {}};
    return {SaveStatus::WriteFailed, outcome.error + "\n" + whatWasLeft(outcome, fileName), outcome.stamp, {}};
}

bool saveFile(ByteStore& image, const std::string& fileName, Messages& messages)
{
    const SaveResult result = saveImageFile(image, fileName);
    messages.show(result.message);
    return result.ok();
}

void ignoreFileSizeSignal()
{
    // Past a file-size limit the kernel would end the program mid-save, edits and
    // all; ignored, the write fails with EFBIG and the save reports it.
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace sorvane
