#pragma once
// What the parts of the file code share: the stamp of an open file, reading and
// writing whole pieces, the file a save finally writes, the locked temporary
// files a save writes first, and the steps the atomic write takes from the save
// in place and from the backup of the original. Only the file code includes it.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

#include "image/fd.h"
#include "image/fileio.h"

namespace sorvane {

// ---- reading (fileread.cpp) ------------------------------------------------------------

FileStamp stampOf(const struct stat& st);
// The stamp of an open file; exists is false when it cannot be told.
FileStamp stampOfFd(int fd);

// Reads into bytes from `got` until the file ends or bytes is full, a piece of at
// most ioChunk at a time. The error, or nullopt.
std::optional<std::string> readPieces(int fd, ImageBytes& bytes, std::size_t& got, std::int64_t total,
                                      const Progress& progress, bool& ended);

// ---- locks (filelock.cpp) --------------------------------------------------------------

// Whether a lock another program holds is waited for (lockWaitLimit at most).
enum class LockWait { Once, Bounded };

struct LockedFile {
    Fd fd{-1};
    struct stat st {};   // the file as it is under the lock
    std::string error;   // why the file was not opened or locked; empty when it was
    int openError = 0;   // the errno of a failed open
    bool cancelled = false;
    bool ok() const { return error.empty() && !cancelled; }
};

// Opens the file a name leads to (links followed) for reading without blocking,
// a plain file only, and locks it. Where the name leads to another file once the
// lock is taken (the save that held it renamed its new file over it), that lock is
// let go and the new file locked. A file system without locks gives the file
// unlocked. `goOn` is asked between the tries of a wait; false stops it.
LockedFile openLocked(const std::string& fileName, LockWait wait, const std::function<bool()>& goOn = {});

// ---- the file a save writes (atomicwrite.cpp) -----------------------------------------

// The file a save finally writes: symbolic links followed to the end. A dangling
// link names the file to create, so the link stays a link.
struct SaveTarget {
    std::filesystem::path path;
    bool exists = false;
    struct stat st {};
    std::filesystem::path folder() const
    {
        return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    }
};

std::variant<SaveTarget, std::string> resolveSaveTarget(const std::string& fileName);

// A file that is there and that no save may write: not a plain file, or no access.
bool refusesWrite(const SaveTarget& target);

// The file a save writes, locked: through check.held where the name leads to the
// file it locks, else taken in `taken` (waited for while another save holds it).
// The name is looked at again under the lock, and what it leads to must be what
// `check` expects. The error says why nothing may be written.
std::variant<SaveTarget, std::string> lockSaveTarget(const std::string& fileName, const ReplaceCheck& check,
                                                     FileLock& taken, const std::function<bool()>& goOn = {});

bool isThere(const std::filesystem::path& path);

std::optional<std::string> writeAllAt(int fd, std::span<const std::uint8_t> bytes, const Progress& progress = {},
                                      off_t offset = 0);
std::optional<std::string> syncFile(int fd);
void syncFolder(const std::filesystem::path& folder);

// What the save in place leans on should it be cut off: a copy it keeps first, or,
// for a restore, the copy that is there already.
enum class SafetyCopy { Make, AlreadyThere };

// The bytes written to the target through a temporary file renamed over it, or in
// place where a rename would change what the file is.
WriteOutcome writeTarget(const SaveTarget& target, std::span<const std::uint8_t> bytes, SafetyCopy safety,
                         const Progress& progress = {});

// ---- temporary files (tempfiles.cpp) ---------------------------------------------------

// A temporary file in a folder, locked for as long as it lives: that lock is what
// tells a running save's file from one a killed save abandoned. Its name carries
// its own inode number (".sorvane-tmp-" and that number in hex), given once it is
// locked: no file a user named or copied carries it, so only our own are ever
// removed. Removed unless it was renamed away.
class TempFile {
public:
    static std::unique_ptr<TempFile> make(const std::filesystem::path& folder, int& err);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    // Closes the file for writing, reporting what close reports; the lock stays.
    int closeWriting() { return fd_.close() == 0 ? 0 : errno; }
    // The file was renamed: there is nothing left to remove.
    void renamed() { renamed_ = true; }

private:
    TempFile(int fd, std::string path) : fd_(fd), lock_(::dup(fd)), path_(std::move(path)) {}

    // Locks the new file and gives it its marked name; the errno on failure.
    int markAsOurs(const std::filesystem::path& folder);

    Fd fd_;
    Fd lock_;  // a second descriptor, so the lock outlives the close of the first
    std::string path_;
    bool renamed_ = false;
};

// Removes the temporary files of killed saves in the folder: those that carry our
// mark and nobody holds a lock on. The old-content copies are never among them.
void removeAbandonedTemporaries(const std::filesystem::path& folder);

// ---- the save in place (inplacewrite.cpp) ----------------------------------------------

// For a file a rename cannot keep what it is (another name links to it, its owner
// cannot be given to a new file, its folder takes no new file): the file itself is
// overwritten, once its old content is safe in a copy beside it.
WriteOutcome overwriteInPlace(const SaveTarget& target, std::span<const std::uint8_t> bytes, SafetyCopy safety,
                              const Progress& progress);

// ---- the backup of the original (backup.cpp) -------------------------------------------

std::filesystem::path backupPath(const SaveTarget& target);

// A file a save may write, with no NAME.bak beside it yet.
bool needsBackup(const SaveTarget& target);

// A save that keeps the original of a file it may write, where NAME.bak is there
// and is not a file: no backup can be kept, and the outcome says why.
std::optional<WriteOutcome> backupNameTaken(const SaveTarget& target);

// Keeps the file as NAME.bak before it is written. A failure is the outcome of
// the whole save: nothing was written.
std::optional<WriteOutcome> keepBackup(const SaveTarget& target, const Progress& progress);

}  // namespace sorvane
