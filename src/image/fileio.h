#pragma once
// Reading a BIOS image file whole and writing one atomically.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "image/bytestore.h"
#include "image/fd.h"
#include "image/messages.h"

namespace sorvane {

inline constexpr const char* cantOpenText = "Cant open File!";
inline constexpr const char* savedText = "File saved.";
inline constexpr const char* cantSavePrefix = "Error cant save file: ";
inline constexpr const char* nothingToSaveText = "Nothing to save: no image is loaded.";
inline constexpr const char* emptyImageText = "Nothing to save: the image is empty.";
inline constexpr const char* readCancelledText = "The file was not opened: reading it was cancelled.";
inline constexpr const char* saveCancelledText = "The save was cancelled.";

// How far a long read or write has come: bytes done and the whole (-1 while not
// known). Called between pieces of at most ioChunk bytes, on the thread that
// reads or writes; answering false stops the work, which then changes nothing.
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;
inline constexpr std::size_t ioChunk = std::size_t{8} << 20;

// Which file a name leads to and the state it is in: device and inode, size and
// the time of the last change to the nanosecond. When the stamp taken now differs
// from the one taken at the load (or the last save), another program has written
// or replaced the file since.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file the name leads to (links followed); exists is false when
// there is none.
FileStamp fileStamp(const std::string& fileName);

// An advisory lock (flock) on one file. Every save holds one on the file it
// replaces, from its last look at the file until the new one is in place; a
// command that edits a file holds it from the read on. Two saves of one file then
// never both start from its old content: the second waits for the first and
// reads what it wrote. The lock ends with this object (or the program).
class FileLock {
public:
    FileLock() = default;
    FileLock(Fd fd, const FileStamp& stamp) : fd_(std::move(fd)), stamp_(stamp) {}
    bool held() const { return fd_.valid(); }
    // The file as it was when it was locked.
    const FileStamp& stamp() const { return stamp_; }
    // Whether this is a lock on the file `file` describes.
    bool locks(const FileStamp& file) const
    {
        return held() && file.exists && file.device == stamp_.device && file.inode == stamp_.inode;
    }

private:
    Fd fd_{-1};
    FileStamp stamp_;
};

// How a read takes the file's lock. The window's open takes it at once or not at
// all: a file another program holds is in use. The command line waits for it (at
// most lockWaitLimit, see filecalls.h) while another run saves the file, and a
// read for an edit keeps it until the save.
enum class ReadLock { TryOnce, Wait, WaitAndKeep };

struct ReadResult {
    ImageBytes bytes;
    std::string error;  // empty when the whole file was read
    FileStamp stamp;    // the file that was read, as it was opened
    bool cancelled = false;  // the progress callback stopped the read
    FileLock lock;      // WaitAndKeep: the lock on the file read
    bool ok() const { return error.empty(); }
};

// Reads the whole file, straight into memory that is not filled first. Nothing is
// handed back unless every byte came in.
// A file that cannot be opened (missing, no access, not a plain file, locked by
// another program) gives "Cant open File!" and, on a second line, the name and
// why. A file of 2 GiB or more is refused, also one whose size is not known in
// advance, as soon as it has given more. A lock taken on a file that a save then
// replaced under its name is let go, and the new file is read.
// `onPiece`, when given, sees each piece as it comes in, on the reading thread: its
// position in the file, its bytes and the file's size (-1 while not known).
using PieceRead = std::function<void(std::size_t at, std::span<const std::uint8_t> piece, std::int64_t total)>;
ReadResult readImageFile(const std::string& fileName, const Progress& progress = {},
                         ReadLock lock = ReadLock::TryOnce, const PieceRead& onPiece = {});

// Whether a save first keeps the file it writes over as it was, beside it as
// NAME.bak (see writeFileAtomically).
enum class Backup { No, KeepOriginal };
inline constexpr const char* backupSuffix = ".bak";

enum class SaveStatus { Saved, Empty, CannotOpen, WriteFailed };

struct SaveResult {
    SaveStatus status = SaveStatus::WriteFailed;
    std::string message;  // what the user is told
    FileStamp stamp;      // the file as saved, or as a failed save left it when it wrote to it
    std::string backup;   // the NAME.bak this save kept of the file it replaced; empty when none
    bool ok() const { return status == SaveStatus::Saved; }
};

// Stores the image's checksums (checksumsToStore: the last byte where one image
// fills the file, each image's own last byte in a chain or a padded dump) and
// writes the whole image to fileName.
// The file is written to a temporary file beside it and renamed over it only once
// every byte is on disk, so a failed save leaves the old file exactly as it was.
// An empty image writes nothing. A changed checksum byte belongs to the history
// step before it (undoing the last edit takes the checksum back with it, and a
// step undone before the save can still be done again); after a
// save that went through, the image has no unsaved changes.
// A save the progress callback stops is a failed save: the old file stays as it was.
// With Backup::KeepOriginal the file is first kept as NAME.bak (writeFileAtomically).
SaveResult saveImageFile(ByteStore& image, const std::string& fileName, const Progress& progress = {},
                         Backup backup = Backup::No);

// The same with the file written by `write` (given the image's bytes): a caller
// that writes on another thread changes the image only on its own.
struct WriteOutcome;
using ImageWriter = std::function<WriteOutcome(std::span<const std::uint8_t>)>;
SaveResult saveImageFileWith(ByteStore& image, const std::string& fileName, const ImageWriter& write);

// The same, reporting the outcome through messages ("File saved." on success,
// "File saved. The original is kept as card.rom.bak." when a backup was made).
bool saveFile(ByteStore& image, const std::string& fileName, Messages& messages);

// What a failed write left of the file.
enum class FileLeft { AsItWas, NotCreated, Damaged };

struct WriteOutcome {
    std::string error;          // empty when every byte is on disk
    bool beforeWriting = true;  // the failure came before any byte was written
    FileLeft left = FileLeft::AsItWas;
    std::string keptCopy;       // Damaged: where the file's old content is kept
    FileStamp stamp;            // the file as written (after a failure: as it was left, where written to)
    std::string backup;         // the NAME.bak kept before it was written; empty when none
    bool ok() const { return error.empty(); }
};

// Writes bytes so that a failure leaves the old file as it was.
//
// Symbolic links are followed to the file they finally name (a dangling link's
// target is created; a loop is reported). The bytes normally go to a temporary
// file in the same folder, which then replaces the file with the old file's owner,
// group and mode. Where that would change what the file is (other hard links to
// it, an owner the saver cannot give away, a folder that takes no new file), the
// file is overwritten in place instead, and only once a complete, synced copy of
// its old content is kept beside it (oldContentCopy); the copy goes once the new
// content is on disk. Where no copy can be kept, nothing is written.
//
// The file is locked (FileLock) while it is replaced; while another save holds the
// lock, this one waits for it (lockWaitLimit at most; the progress callback may
// stop the wait) and then replaces what that save wrote. `check` tells what the
// caller knows of the file: where the name leads to another file than expected,
// or the file changed, nothing is written.
//
// Every save first removes the temporary files of saves that were killed in that
// folder, before anything else takes room on the disk: only files that carry our
// mark (a name made of their own inode number) and that no running save holds a
// lock on. A file the user named is never among them.
//
// With Backup::KeepOriginal, a file that exists is first kept as it is beside
// itself as NAME.bak (backupName), unless a NAME.bak file is there already: an
// existing backup is never replaced. A NAME.bak that is not a file (a folder, a
// link that leads nowhere, a FIFO) takes no backup: nothing is written. The backup
// is made with a save's care: a temporary file written whole and synced, with the
// file's owner, group, mode and times, then linked into place. Where it cannot be
// made, nothing is written and the error says why; the progress covers the backup
// and the save as one.
struct ReplaceCheck {
    // A lock this program holds on the file since it read it: the save uses it where
    // the name leads to that file, and writes only when the file is as it was read.
    const FileLock* held = nullptr;
    // The file the name must lead to, as it was when the caller last looked (one
    // that does not exist: none must be there). Unset: any file.
    std::optional<FileStamp> expected;
};
WriteOutcome writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes,
                                 const Progress& progress = {}, Backup backup = Backup::No,
                                 const ReplaceCheck& check = {});

// Where a save with Backup::KeepOriginal keeps fileName as it was: NAME.bak beside
// the file the name leads to (links followed). Empty when the name leads nowhere.
std::string backupName(const std::string& fileName);

// The files saved over since the image was opened. Only the first save over a
// file keeps its original: after it, the file holds this session's own save, and
// a NAME.bak made of it (one removed meanwhile) would not be the original.
class SavedOver {
public:
    // KeepOriginal when the file has not been saved over yet, else No.
    Backup backupFor(const std::string& fileName) const;
    // A save to fileName went through.
    void saved(const std::string& fileName);
    // Another image was opened.
    void clear() { files_.clear(); }

private:
    std::set<std::string> files_;  // absolute names
};

// Where a save in place keeps the old content of fileName while it writes: a
// hidden file beside the one the name leads to, ".sorvane-old-" and its name (a
// long name is cut and a hash of it added).
std::string oldContentCopy(const std::string& fileName);

// The old-content copy a save that was killed left beside fileName; nullopt when
// there is none.
std::optional<std::string> interruptedSaveCopy(const std::string& fileName);

// Writes the kept old content back over fileName with a save's care, then removes
// the copy. The error on failure (the copy then stays), nullopt on success.
std::optional<std::string> restoreOldContent(const std::string& fileName);

// Removes the kept old content of fileName: the user keeps the file as it is.
void discardOldContent(const std::string& fileName);

// Both programs call this at start: a file-size limit then fails a save with a
// message instead of killing the program.
void ignoreFileSizeSignal();

}  // namespace sorvane
