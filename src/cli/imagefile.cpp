#include "cli/imagefile.h"

#include <iostream>

#include "cli/errors.h"
#include "cli/output.h"
#include "fields/imagediff.h"
#include "fields/savecheck.h"
#include "image/checksums.h"
#include "image/fileio.h"
#include "image/imageops.h"

namespace sorvane::cli {

namespace {

// The lock on the file an edit read, kept until the command ends.
FileLock& editedFileLock()
{
    static FileLock lock;
    return lock;
}

}  // namespace

ByteStore loadImage(const std::string& file, LoadFor purpose)
{
    // A save in place that was cut off keeps the file's old content beside it.
    if (const std::optional<std::string> copy = interruptedSaveCopy(file))
        printLine(std::cerr, "warning: " + file + ": a save of this file was interrupted; the content it had before "
                             "is kept in " + *copy + ".");
    ReadResult read = readImageFile(file, {}, purpose == LoadFor::Editing ? ReadLock::WaitAndKeep : ReadLock::Wait);
    if (!read.ok())
        failed(file + ": " + read.error);
    if (purpose == LoadFor::Editing)
        editedFileLock() = std::move(read.lock);
    ByteStore image;
    image.load(std::move(read.bytes));
    return image;
}

namespace {

// The ROM checks the file passed and the image would fail once saved: without
// force the command ends naming them, with it they are warnings.
void refuseBrokenChecks(ByteStore& image, const std::vector<Check>& loaded, bool force)
{
    const std::vector<std::string> broken = checksBrokenBySave(image, loaded);
    if (broken.empty())
        return;
    std::string words;
    for (const std::string& sentence : broken)
        words += (force ? "warning: " : "") + sentence + "\n";
    if (force) {
        printMessage(std::cerr, words.substr(0, words.size() - 1));
        return;
    }
    failed(words + "Not saved: --force saves it anyway.");
}

// The file as loaded where the lines about the changes read it: the known
// fields and the changed ranges, in a buffer of the image's length whose other
// pages are never touched (fresh memory costs nothing until written), so the
// printout needs no copy of the whole file.
ByteStore loadedBytesFor(const ByteStore& image, const std::vector<ChangedRange>& changes)
{
    ImageBytes bytes(static_cast<std::size_t>(image.referenceSize()));
    const auto copyReference = [&](Pos from, Pos to) {
        for (Pos p = from; p < to && p < image.referenceSize(); ++p)
            bytes[static_cast<std::size_t>(p)] = image.referenceByte(p);
    };
    copyReference(0, knownFields.back().pos + knownFields.back().len);
    for (const ChangedRange& range : changes)
        copyReference(range.first, range.last + 1);
    ByteStore loaded;
    loaded.load(std::move(bytes));
    return loaded;
}

// The ranges where the image differs from the file as loaded, by field.
std::vector<ChangedRange> changesSinceLoad(const ByteStore& image)
{
    std::vector<ChangedRange> ranges;
    image.forEachReferenceStretch([&](Pos pos, std::span<const std::uint8_t> before, std::span<const std::uint8_t> now) {
        appendChangedRanges(ranges, before, now, pos, image.byteCount());
    });
    // An image's own checksum byte inside the file is named as the last byte is.
    for (const ChecksumByte& checksum : checksumsToStore(image))
        for (ChangedRange& range : ranges)
            if (!range.field && range.first == checksum.pos && range.last == checksum.pos)
                range.field = checksumField(checksum.pos + 1);
    return ranges;
}

}  // namespace

int finishEdit(ByteStore& image, const std::vector<Check>& loaded, const std::string& file, const OutputChoice& output)
{
    if (image.empty())
        failed(file + ": " + emptyImageText);
    // The save stores the checksums: show that change too.
    storeChecksums(image);
    image.commitStep();
    const std::vector<ChangedRange> changes = changesSinceLoad(image);
    const ByteStore before = loadedBytesFor(image, changes);
    for (const ChangedRange& range : changes)
        printLine(std::cout, changeLine(before, image, range, true));
    if (changes.empty())
        printLine(std::cout, "No byte changes.");
    refuseBrokenChecks(image, loaded, output.force);
    if (output.dryRun()) {
        printLine(std::cout, "Dry run: nothing written. Give -o OUT or --in-place to save.");
        return exitSuccess;
    }
    const std::string target = output.inPlace ? file : output.outFile;
    const Backup backup = output.inPlace && !output.noBackup ? Backup::KeepOriginal : Backup::No;
    // Over the file read: only while it is still as it was read.
    ReplaceCheck check{&editedFileLock(), {}};
    if (output.inPlace)
        check.expected = editedFileLock().stamp();
    const SaveResult saved = saveImageFileWith(image, target, [&](std::span<const std::uint8_t> bytes) {
        return writeFileAtomically(target, bytes, {}, backup, check);
    });
    if (!saved.ok())
        failed(saved.message);
    if (!saved.backup.empty())
        printLine(std::cout, "Kept " + target + " as it was in " + saved.backup + ".");
    printLine(std::cout, "Saved " + target + ".");
    return exitSuccess;
}

}  // namespace sorvane::cli
