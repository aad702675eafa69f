#include "image/fileio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <variant>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/fd.h"
#include "image/filecalls.h"
#include "image/imageops.h"

namespace sorvane {

namespace {

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

FileStamp stampOf(const struct stat& st)
{
    return {true,
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

constexpr std::size_t unknownSizeChunk = 64 * 1024;

std::string tooLargeText(const std::string& fileName)
{
    return "The file " + fileName + " is 2 GiB or larger. Sorvane opens images smaller than 2 GiB.";
}

}  // namespace

namespace {

// The first line a user knows, then which file and what the system said about it.
std::string cantOpen(const std::string& fileName, const std::string& reason)
{
    return std::string(cantOpenText) + "\n" + fileName + ": " + reason;
}

// Reads into bytes from `got` until the file ends or bytes is full, a piece of at
// most ioChunk at a time. The error, or nullopt.
std::optional<std::string> readPieces(int fd, ImageBytes& bytes, std::size_t& got, std::int64_t total,
                                      const Progress& progress, bool& ended)
{
    ended = false;
    while (got < bytes.size()) {
        const ssize_t n = fileCalls().read(fd, bytes.data() + got, std::min(ioChunk, bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The file was opened without blocking: a file that has nothing to give
            // yet would otherwise hang the program.
            return errno == EAGAIN || errno == EWOULDBLOCK ? std::string("no data is ready to be read.")
                                                           : errnoText(errno);
        }
        if (n == 0) {
            ended = true;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
        if (progress && !progress(static_cast<std::int64_t>(got), total))
            return std::string(readCancelledText);
    }
    return std::nullopt;
}

}  // namespace

ReadResult readImageFile(const std::string& fileName, const Progress& progress)
{
    ReadResult result;
    Fd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        result.error = cantOpen(fileName, errnoText(errno));
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.error = cantOpen(fileName, errnoText(errno));
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = cantOpen(fileName, S_ISDIR(st.st_mode) ? errnoText(EISDIR) : "not a plain file");
        return result;
    }
    // Another program holding a lock on the file means it is in use. File systems
    // without locks are not an obstacle.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        result.error = cantOpen(fileName, "another program holds a lock on it");
        return result;
    }
    const std::int64_t maxImageSize = imageSizeLimit();
    if (st.st_size > maxImageSize) {
        result.error = tooLargeText(fileName);
        return result;
    }
    result.stamp = stampOf(st);
    // Files of the kernel's pseudo file systems report a size of 0 and still have
    // content: for them the size is not known in advance and they are read to their
    // end, or until they pass the limit.
    const bool sizeKnown = st.st_size > 0;
    const std::int64_t total = sizeKnown ? st.st_size : -1;
    ImageBytes bytes(static_cast<std::size_t>(sizeKnown ? st.st_size : unknownSizeChunk));
    std::size_t got = 0;
    for (;;) {
        bool ended = false;
        if (auto error = readPieces(fd.get(), bytes, got, total, progress, ended)) {
            result.cancelled = *error == readCancelledText;
            result.error = result.cancelled ? *error : "Error reading " + fileName + ": " + *error;
            return result;
        }
        if (got > static_cast<std::size_t>(maxImageSize)) {
            result.error = tooLargeText(fileName);
            return result;
        }
        if (ended || sizeKnown)
            break;
        // One byte past the limit is enough to know the file is too large.
        bytes.resize(std::min(bytes.size() * 2, static_cast<std::size_t>(maxImageSize) + 1));
    }
    if (sizeKnown && got < bytes.size()) {
        result.error = "Error reading " + fileName + ": the file ended early.";
        return result;
    }
    bytes.resize(got);
    result.bytes = std::move(bytes);
    return result;
}

namespace {

namespace fs = std::filesystem;

// The file a save finally writes: symbolic links followed to the end. A dangling
// link names the file to create, so the link stays a link.
struct SaveTarget {
    fs::path path;
    bool exists = false;
    struct stat st {};
    fs::path folder() const { return path.has_parent_path() ? path.parent_path() : fs::path("."); }
};

constexpr int maxLinkHops = 40;  // as the kernel allows

std::variant<SaveTarget, std::string> resolveSaveTarget(const std::string& fileName)
{
    fs::path path(fileName);
    for (int hops = 0;; ++hops) {
        struct stat lst {};
        if (::lstat(path.c_str(), &lst) != 0) {
            if (errno == ENOENT)
                return SaveTarget{path, false, {}};
            return errnoText(errno);
        }
        if (!S_ISLNK(lst.st_mode)) {
            SaveTarget target{path, true, {}};
            if (::stat(path.c_str(), &target.st) != 0)
                return errnoText(errno);
            return target;
        }
        if (hops == maxLinkHops)
            return errnoText(ELOOP);
        std::error_code ec;
        const fs::path link = fs::read_symlink(path, ec);
        if (ec)
            return ec.message();
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
}

std::optional<std::string> writeAllAt(int fd, std::span<const std::uint8_t> bytes, const Progress& progress = {})
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (progress && !progress(static_cast<std::int64_t>(done), static_cast<std::int64_t>(bytes.size())))
            return std::string(saveCancelledText);
        const ssize_t n = fileCalls().pwrite(fd, bytes.data() + done, std::min(ioChunk, bytes.size() - done),
                                             static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoText(errno);
        }
        if (n == 0)
            return errnoText(EIO);
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

std::optional<std::string> readAllAt(int fd, std::vector<std::uint8_t>& out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoText(errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return std::nullopt;
}

std::optional<std::string> syncFile(int fd)
{
    if (fileCalls().fsync(fd) != 0)
        return errnoText(errno);
    return std::nullopt;
}

// The whole content, then its length, then the disk.
std::optional<std::string> replaceContent(int fd, std::span<const std::uint8_t> bytes, const Progress& progress = {})
{
    if (auto error = writeAllAt(fd, bytes, progress))
        return error;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return errnoText(errno);
    return syncFile(fd);
}

// The file holds exactly `bytes`.
bool holds(int fd, std::span<const std::uint8_t> bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(bytes.size()))
        return false;
    std::vector<std::uint8_t> now(bytes.size());
    return !readAllAt(fd, now) && std::equal(now.begin(), now.end(), bytes.begin(), bytes.end());
}

FileStamp stampOfFd(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stampOf(st) : FileStamp{};
}

void syncFolder(const fs::path& folder)
{
    Fd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid())
        fileCalls().fsync(dirFd.get());
}

// ---- temporary files ----------------------------------------------------------------

// New content is written to ".sorvane-" and six letters or digits (mkstemp's).
// A short name: a name of up to 255 bytes plus a suffix would pass the limit.
constexpr std::string_view tempPrefix = ".sorvane-";
constexpr std::size_t tempRandomLength = 6;

bool isTemporaryName(std::string_view name)
{
    if (name.size() != tempPrefix.size() + tempRandomLength || !name.starts_with(tempPrefix))
        return false;
    const std::string_view random = name.substr(tempPrefix.size());
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A temporary file in a folder, locked for as long as it lives: that lock is what
// tells a running save's file from one a killed save abandoned. Removed unless
// it was renamed away.
class TempFile {
public:
    static std::unique_ptr<TempFile> make(const fs::path& folder, int& err)
    {
        // A save that cleans up might take a new file for an abandoned one in the
        // moment before it is locked; the name is then gone, and another is made.
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string name = (folder / (std::string(tempPrefix) + "XXXXXX")).string();
            const int fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0) {
                err = errno;
                return nullptr;
            }
            auto temp = std::unique_ptr<TempFile>(new TempFile(fd, name));
            if (temp->locked())
                return temp;
        }
        err = EAGAIN;
        return nullptr;
    }
    ~TempFile()
    {
        if (!renamed_)
            ::unlink(path_.c_str());
    }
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

    bool locked()
    {
        // A file system without locks cannot tell: the file is used all the same.
        if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return false;
        struct stat mine {}, named {};
        return ::fstat(fd_.get(), &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 && sameFile(mine, named);
    }

    Fd fd_;
    Fd lock_;  // a second descriptor, so the lock outlives the close of the first
    std::string path_;
    bool renamed_ = false;
};

// Removes the temporary files of killed saves in the folder: those nobody holds
// a lock on. The old-content copies are never among them.
void removeAbandonedTemporaries(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const fs::path path = folder / entry->d_name;
        Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {}, named {};
        if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;  // a running save holds it (or the file system cannot say)
        if (::lstat(path.c_str(), &named) == 0 && sameFile(held, named))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// ---- the old-content copy of a save in place -------------------------------------------

constexpr std::string_view oldCopyPrefix = ".sorvane-old-";
constexpr std::size_t nameMax = 255;  // bytes of one name in a folder

std::uint64_t nameHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name)
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    return hash;
}

std::string oldCopyName(std::string_view name)
{
    if (oldCopyPrefix.size() + name.size() <= nameMax)
        return std::string(oldCopyPrefix) + std::string(name);
    // Too long to take whole: as much of it as fits, not cut inside a UTF-8
    // character, and a hash of the whole name to tell such names apart.
    char hash[18];
    std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(nameHash(name)));
    std::size_t keep = nameMax - oldCopyPrefix.size() - (sizeof hash - 1);
    while (keep > 0 && (static_cast<std::uint8_t>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return std::string(oldCopyPrefix) + std::string(name.substr(0, keep)) + hash;
}

fs::path oldCopyPath(const SaveTarget& target) { return target.folder() / oldCopyName(target.path.filename().string()); }

bool isThere(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A complete, synced copy of `old` under the name `copy`, readable by those who
// may read the file (its `mode`), or why there is none.
std::optional<std::string> keepOldContent(const fs::path& folder, const fs::path& copy,
                                          std::span<const std::uint8_t> old, mode_t mode)
{
    int err = 0;
    const auto temp = TempFile::make(folder, err);
    if (!temp)
        return errnoText(err);
    if (::fchmod(temp->fd(), (mode & 0666) | S_IRUSR | S_IWUSR) != 0)
        return errnoText(errno);
    if (auto error = writeAllAt(temp->fd(), old))
        return error;
    if (auto error = syncFile(temp->fd()))
        return error;
    if (const int closeErr = temp->closeWriting())
        return errnoText(closeErr);
    // A link never replaces a copy that is there already; the temporary name goes
    // with the temporary file.
    if (::link(temp->path().c_str(), copy.c_str()) != 0) {
        const int linkErr = errno;
        if (linkErr == EEXIST || ::rename(temp->path().c_str(), copy.c_str()) != 0)
            return errnoText(linkErr);
        temp->renamed();
    }
    syncFolder(folder);
    return std::nullopt;
}

void removeOldContent(const fs::path& folder, const fs::path& copy)
{
    ::unlink(copy.c_str());
    syncFolder(folder);
}

// What the save in place leans on should it be cut off: a copy it keeps first, or,
// for a restore, the copy that is there already.
enum class SafetyCopy { Make, AlreadyThere };

// For a file a rename cannot keep what it is (another name links to it, its owner
// cannot be given to a new file, its folder takes no new file): the file itself is
// overwritten, once its old content is safe in a copy beside it.
WriteOutcome overwriteInPlace(const SaveTarget& target, std::span<const std::uint8_t> bytes, SafetyCopy safety,
                              const Progress& progress)
{
    WriteOutcome out;
    Fd fd(::open(target.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        out.error = errnoText(errno);
        return out;
    }
    const fs::path copy = oldCopyPath(target);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        out.error = errnoText(errno);
        return out;
    }
    std::vector<std::uint8_t> old(static_cast<std::size_t>(st.st_size));
    if (auto error = readAllAt(fd.get(), old)) {
        out.error = *error;
        return out;
    }
    if (safety == SafetyCopy::Make) {
        if (isThere(copy)) {
            out.error = "It has to be written in place, and " + copy.string() +
                        " still holds its content from before an interrupted save: restore or remove that "
                        "copy first. The file was left as it was.";
            return out;
        }
        if (auto error = keepOldContent(target.folder(), copy, old, st.st_mode)) {
            out.error = "It has to be written in place, and no copy of its old content could be kept beside it (" +
                        *error + "). The file was left as it was.";
            return out;
        }
    }
    out.beforeWriting = false;
    // Stopped halfway, the old content is written back as after a failed write.
    std::optional<std::string> error = replaceContent(fd.get(), bytes, progress);
    if (error && safety == SafetyCopy::Make) {
        replaceContent(fd.get(), old);
        if (holds(fd.get(), old)) {
            removeOldContent(target.folder(), copy);
            out.stamp = stampOfFd(fd.get());
            out.error = *error;
            return out;
        }
    }
    out.stamp = stampOfFd(fd.get());
    if (!error && fd.close() != 0)
        error = errnoText(errno);
    if (error) {
        out.error = *error;
        out.left = FileLeft::Damaged;
        out.keptCopy = copy.string();
        return out;
    }
    removeOldContent(target.folder(), copy);
    return out;
}

// A file that is there and that no save may write: not a plain file, or no access.
bool refusesWrite(const SaveTarget& target)
{
    return target.exists && (!S_ISREG(target.st.st_mode) || ::access(target.path.c_str(), W_OK) != 0);
}

WriteOutcome writeTarget(const SaveTarget& target, std::span<const std::uint8_t> bytes, SafetyCopy safety,
                         const Progress& progress = {})
{
    WriteOutcome out;
    out.left = target.exists ? FileLeft::AsItWas : FileLeft::NotCreated;
    if (refusesWrite(target)) {
        out.error = "cannot write to this file";
        return out;
    }
    const fs::path folder = target.folder();
    removeAbandonedTemporaries(folder);
    if (target.exists && target.st.st_nlink > 1)
        return overwriteInPlace(target, bytes, safety, progress);

    int err = 0;
    const auto temp = TempFile::make(folder, err);
    if (!temp) {
        if (target.exists && (err == EACCES || err == EPERM))
            return overwriteInPlace(target, bytes, safety, progress);
        out.error = errnoText(err);
        return out;
    }
    if (target.exists && ::fchown(temp->fd(), target.st.st_uid, target.st.st_gid) != 0)
        return overwriteInPlace(target, bytes, safety, progress);  // the new file would belong to someone else
    // mkstemp makes the file private; give it the old file's mode (after the owner,
    // since a change of owner clears set-user-ID), or for a new file the mode any
    // program would give it under the user's umask.
    if (::fchmod(temp->fd(), target.exists ? (target.st.st_mode & 07777) : (0666 & ~currentUmask())) != 0) {
        out.error = errnoText(errno);
        return out;
    }
    out.beforeWriting = false;
    std::optional<std::string> error = writeAllAt(temp->fd(), bytes, progress);
    if (!error)
        error = syncFile(temp->fd());
    out.stamp = stampOfFd(temp->fd());
    if (const int closeErr = error ? 0 : temp->closeWriting())
        error = errnoText(closeErr);
    if (!error && ::rename(temp->path().c_str(), target.path.c_str()) != 0)
        error = errnoText(errno);
    if (error) {
        out.error = *error;
        out.stamp = {};  // the temporary file is gone; the file itself was not written
        return out;
    }
    temp->renamed();
    syncFolder(folder);  // makes the rename itself durable
    return out;
}

// ---- the backup of the original ------------------------------------------------------

fs::path backupPath(const SaveTarget& target)
{
    fs::path backup = target.path;  // beside it, named as the user named the folder
    backup += backupSuffix;
    return backup;
}

// The progress of one part of a longer piece of work: `before` bytes were done
// before it, of `total` in all.
Progress partOf(const Progress& progress, std::int64_t before, std::int64_t total)
{
    if (!progress)
        return {};
    return [&progress, before, total](std::int64_t done, std::int64_t) { return progress(before + done, total); };
}

// Gives the copy the file's owner and group, or, where the saver may not give it
// away, as much as a save keeps: the group where the saver is in it, and no
// set-user-ID or set-group-ID bits on a file of the saver's own.
std::optional<std::string> takeOwnerAndMode(int fd, const struct stat& st)
{
    mode_t mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        mode &= 0777;
    }
    if (::fchmod(fd, mode) != 0)
        return errnoText(errno);
    return std::nullopt;
}

// A complete, synced copy of the file as NAME.bak, or why none could be made
// (nothing is then left behind). A backup that appears meanwhile is kept as it is.
std::optional<std::string> copyToBackup(const SaveTarget& target, const Progress& progress)
{
    Fd source(::open(target.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (!source.valid() || ::fstat(source.get(), &st) != 0)
        return errnoText(errno);
    ImageBytes old(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    bool ended = false;
    if (auto error = readPieces(source.get(), old, got, st.st_size, {}, ended))
        return error;
    if (got < old.size())
        return std::string("the file ended before the size it reported");
    int err = 0;
    const auto temp = TempFile::make(target.folder(), err);
    if (!temp)
        return errnoText(err);
    if (auto error = takeOwnerAndMode(temp->fd(), st))
        return error;
    if (auto error = writeAllAt(temp->fd(), old, progress))
        return error;
    // The backup shows when the original was last written, not when it was kept.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(temp->fd(), times);
    if (auto error = syncFile(temp->fd()))
        return error;
    if (const int closeErr = temp->closeWriting())
        return errnoText(closeErr);
    // A link never replaces a backup that is there; a file system without links
    // takes a rename.
    const fs::path backup = backupPath(target);
    if (::link(temp->path().c_str(), backup.c_str()) != 0) {
        const int linkErr = errno;
        if (linkErr == EEXIST)
            return std::nullopt;
        if (::rename(temp->path().c_str(), backup.c_str()) != 0)
            return errnoText(linkErr);
        temp->renamed();
    }
    syncFolder(target.folder());
    return std::nullopt;
}

// A file a save may write, with no NAME.bak beside it yet.
bool needsBackup(const SaveTarget& target)
{
    return target.exists && !refusesWrite(target) && !isThere(backupPath(target));
}

// Keeps the file as NAME.bak before it is written. A failure is the outcome of
// the whole save: nothing was written.
std::optional<WriteOutcome> keepBackup(const SaveTarget& target, const Progress& progress)
{
    std::optional<std::string> error = copyToBackup(target, progress);
    if (!error)
        return std::nullopt;
    WriteOutcome out;
    if (*error == saveCancelledText) {
        // Stopped by the user: told as a write that was stopped.
        out.error = *error;
        out.beforeWriting = false;
        return out;
    }
    out.error = "No backup of the original could be kept as " + backupPath(target).string() + " (" + *error +
                "). The file was left as it was.";
    return out;
}

}  // namespace

FileCalls& fileCalls()
{
    static FileCalls calls{::read, ::pwrite, ::fsync};
    return calls;
}

std::int64_t& imageSizeLimit()
{
    static std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    return limit;
}

FileStamp fileStamp(const std::string& fileName)
{
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 ? stampOf(st) : FileStamp{};
}

WriteOutcome writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes,
                                 const Progress& progress, Backup backup)
{
    auto resolved = resolveSaveTarget(fileName);
    if (auto* error = std::get_if<std::string>(&resolved)) {
        WriteOutcome out;
        out.error = *error;
        return out;
    }
    const SaveTarget& target = std::get<SaveTarget>(resolved);
    const bool keeps = backup == Backup::KeepOriginal && needsBackup(target);
    const std::int64_t kept = keeps ? target.st.st_size : 0;
    const std::int64_t total = kept + static_cast<std::int64_t>(bytes.size());
    if (keeps)
        if (std::optional<WriteOutcome> failed = keepBackup(target, partOf(progress, 0, total)))
            return *failed;
    WriteOutcome out = writeTarget(target, bytes, SafetyCopy::Make, partOf(progress, kept, total));
    if (keeps)
        out.backup = backupPath(target).string();
    return out;
}

std::string backupName(const std::string& fileName)
{
    auto resolved = resolveSaveTarget(fileName);
    const SaveTarget* target = std::get_if<SaveTarget>(&resolved);
    return target ? backupPath(*target).string() : std::string();
}

namespace {

std::string absoluteName(const std::string& fileName)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(fileName, ec);
    return (ec ? fs::path(fileName) : absolute).lexically_normal().string();
}

}  // namespace

Backup SavedOver::backupFor(const std::string& fileName) const
{
    return files_.contains(absoluteName(fileName)) ? Backup::No : Backup::KeepOriginal;
}

void SavedOver::saved(const std::string& fileName) { files_.insert(absoluteName(fileName)); }

std::string oldContentCopy(const std::string& fileName)
{
    auto resolved = resolveSaveTarget(fileName);
    const SaveTarget* target = std::get_if<SaveTarget>(&resolved);
    return target ? oldCopyPath(*target).string() : std::string();
}

std::optional<std::string> interruptedSaveCopy(const std::string& fileName)
{
    const std::string copy = oldContentCopy(fileName);
    struct stat st {};
    if (copy.empty() || ::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return copy;
}

void discardOldContent(const std::string& fileName)
{
    auto resolved = resolveSaveTarget(fileName);
    if (const SaveTarget* target = std::get_if<SaveTarget>(&resolved))
        removeOldContent(target->folder(), oldCopyPath(*target));
}

std::optional<std::string> restoreOldContent(const std::string& fileName)
{
    auto resolved = resolveSaveTarget(fileName);
    if (auto* error = std::get_if<std::string>(&resolved))
        return *error;
    const SaveTarget& target = std::get<SaveTarget>(resolved);
    const fs::path copy = oldCopyPath(target);
    ReadResult old = readImageFile(copy.string());
    if (!old.ok())
        return copy.string() + ": " + old.error;
    const WriteOutcome written = writeTarget(target, old.bytes, SafetyCopy::AlreadyThere);
    if (!written.ok())
        return written.error + "\nThe copy " + copy.string() + " was kept.";
    removeOldContent(target.folder(), copy);
    return std::nullopt;
}

void ignoreFileSizeSignal()
{
    // Past a file-size limit the kernel would end the program mid-save, edits and
    // all; ignored, the write fails with EFBIG and the save reports it.
    std::signal(SIGXFSZ, SIG_IGN);
}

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
    // The checksum goes into the last byte as a plain store: no mark, no redraw.
    image.commitStep();
    const std::uint8_t previousLast = image.readByte(image.byteCount() - 1);
    image.writeByte(image.byteCount() - 1, computeChecksum(image));
    const WriteOutcome outcome = write(image.bytes());
    if (!outcome.ok() && outcome.beforeWriting)
        image.writeByte(image.byteCount() - 1, previousLast);  // nothing was written: the last byte stays
    image.commitStep(StepJoin::Previous);
    if (outcome.ok()) {
        image.markSaved();
        return {SaveStatus::Saved, savedText, outcome.stamp, outcome.backup};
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

}  // namespace sorvane
