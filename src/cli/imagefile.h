#pragma once
// Reading the image a command works on, and writing it back when asked to.

#include <string>

#include <vector>

#include "fields/validation.h"
#include "image/bytestore.h"

namespace sorvane::cli {

// What a command reads an image for: to look at it, or to edit and save it.
enum class LoadFor { Reading, Editing };

// The file whole, as both the working and the reference image; a file that cannot
// be read fails the command with "FILE: reason". While another run saves the file
// (it holds the file's lock), the read waits for it and reads what it saved. For
// an edit the lock is kept until the command ends: a second edit of the file waits
// for this one's save.
ByteStore loadImage(const std::string& file, LoadFor purpose = LoadFor::Reading);

// Where an edited image goes: nowhere (a dry run), another file, or back over its own.
struct OutputChoice {
    std::string outFile;
    bool inPlace = false;
    bool noBackup = false;  // --in-place keeps no FILE.bak
    bool force = false;     // saves also an image that breaks a ROM check the file passed
    bool dryRun() const { return outFile.empty() && !inPlace; }
};

// Prints the bytes the edits changed (and the checksums the save stores), then
// saves atomically unless it is a dry run. The checksums go where checksumsToStore
// says. An image that would break a ROM check the file passed (`loaded`, the
// checks of the file as read) is refused (also in a dry run, which tells what
// the save would do) unless forced. The first save over FILE keeps it as
// FILE.bak unless there is one or noBackup. A file another program changed or
// replaced since it was read is not written over.
int finishEdit(ByteStore& image, const std::vector<Check>& loaded, const std::string& file, const OutputChoice& output);

}  // namespace sorvane::cli
