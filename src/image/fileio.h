#pragma once
// Reading a BIOS image file whole and writing one atomically.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/bytestore.h"
#include "image/messages.h"

namespace sorvane {

inline constexpr const char* cantOpenText = "Cant open File!";
inline constexpr const char* savedText = "File saved.";
inline constexpr const char* cantSavePrefix = "Error cant save file: ";
inline constexpr const char* nothingToSaveText = "Nothing to save: no image is loaded.";
inline constexpr const char* emptyImageText = "Nothing to save: the image is empty.";

struct ReadResult {
    ImageBytes bytes;
    std::string error;  // empty when the whole file was read
    bool ok() const { return error.empty(); }
};

// Reads the whole file, straight into memory that is not filled first. Nothing is
// handed back unless every byte came in.
// A file that cannot be opened (missing, no access, not a plain file, locked by
// another program) gives "Cant open File!"; a file of 2 GiB or more is refused.
ReadResult readImageFile(const std::string& fileName);

enum class SaveStatus { Saved, Empty, CannotOpen, WriteFailed };

struct SaveResult {
    SaveStatus status;
    std::string message;  // what the user is told
    bool ok() const { return status == SaveStatus::Saved; }
};

// Stores computeChecksum into the last byte and writes the whole image to fileName.
// The file is written to a temporary file beside it and renamed over it only once
// every byte is on disk, so a failed save leaves the old file exactly as it was.
// An empty image writes nothing. A changed checksum byte belongs to the history
// step before it (undoing the last edit takes the checksum back with it); after a
// save that went through, the image has no unsaved changes.
SaveResult saveImageFile(ByteStore& image, const std::string& fileName);

// The same, reporting the outcome through messages ("File saved." on success).
bool saveFile(ByteStore& image, const std::string& fileName, Messages& messages);

// Writes bytes so that a failure leaves the old file as it was; the error
// description on failure, nullopt on success. `openFailed` tells whether the
// failure happened before any byte was written.
//
// Symbolic links are followed to the file they finally name (a dangling link's
// target is created; a loop is reported). The bytes normally go to a temporary
// file in the same folder, which then replaces the file with the old file's owner,
// group and mode. Where that would change what the file is (other hard links to
// it, an owner the saver cannot give away, a folder that takes no new file), the
// file is overwritten in place instead: its old content is read first and
// written back if the write fails.
std::optional<std::string> writeFileAtomically(const std::string& fileName,
                                               std::span<const std::uint8_t> bytes,
                                               bool* openFailed = nullptr);

// Both programs call this at start: a file-size limit then fails a save with a
// message instead of killing the program.
void ignoreFileSizeSignal();

}  // namespace sorvane
