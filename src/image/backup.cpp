// The backup of the original: the file a save replaces kept as it was beside it
// as NAME.bak, and which files a session has saved over already.

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/filecalls.h"
#include "image/fileparts.h"

namespace sorvane {

namespace fs = std::filesystem;

fs::path backupPath(const SaveTarget& target)
{
    fs::path backup = target.path;  // beside it, named as the user named the folder
    backup += backupSuffix;
    return backup;
}

namespace {

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "something that is not a file";
}

// What has the name of the backup where it is not a file; nullopt when nothing
// is there or a file (a link to one counts: it is the user's backup).
std::optional<std::string> notAFile(const fs::path& backup)
{
    struct stat lst {}, st {};
    if (::lstat(backup.c_str(), &lst) != 0)
        return std::nullopt;
    if (!S_ISLNK(lst.st_mode))
        return S_ISREG(lst.st_mode) ? std::nullopt : std::optional(kindOf(lst.st_mode));
    if (::stat(backup.c_str(), &st) != 0)
        return std::string("a symbolic link that leads to no file");
    return S_ISREG(st.st_mode) ? std::nullopt : std::optional("a symbolic link to " + kindOf(st.st_mode));
}

WriteOutcome backupFailed(const SaveTarget& target, const std::string& why)
{
    WriteOutcome out;
    out.error = "No backup of the original could be kept as " + backupPath(target).string() + " (" + why +
                "). The file was left as it was.";
    return out;
}

std::string takenBy(const std::string& what) { return "that name is taken by " + what; }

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

// The first `size` bytes of `from` written to `to`, a block at a time: a copy of
// a large file costs one block of memory, not the file's size.
std::optional<std::string> copyContent(int from, int to, std::int64_t size, const Progress& progress)
{
    std::vector<std::uint8_t> block(std::min<std::size_t>(ioChunk, static_cast<std::size_t>(std::max<std::int64_t>(size, 1))));
    std::int64_t done = 0;
    while (done < size) {
        if (progress && !progress(done, size))
            return std::string(saveCancelledText);
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - done, static_cast<std::int64_t>(block.size())));
        const ssize_t n = fileCalls().read(from, block.data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errnoText(errno);
        if (n == 0)
            return std::string("the file ended before the size it reported");
        const std::span<const std::uint8_t> got(block.data(), static_cast<std::size_t>(n));
        if (auto error = writeAllAt(to, got, {}, static_cast<off_t>(done)))
            return error;
        done += n;
    }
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
    int err = 0;
    const auto temp = TempFile::make(target.folder(), err);
    if (!temp)
        return errnoText(err);
    if (auto error = takeOwnerAndMode(temp->fd(), st))
        return error;
    if (auto error = copyContent(source.get(), temp->fd(), st.st_size, progress))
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
        if (linkErr == EEXIST) {
            if (std::optional<std::string> what = notAFile(backup))
                return takenBy(*what);
            return std::nullopt;
        }
        if (::rename(temp->path().c_str(), backup.c_str()) != 0)
            return errnoText(linkErr);
        temp->renamed();
    }
    syncFolder(target.folder());
    return std::nullopt;
}

}  // namespace

bool needsBackup(const SaveTarget& target)
{
    return target.exists && !refusesWrite(target) && !isThere(backupPath(target));
}

std::optional<WriteOutcome> backupNameTaken(const SaveTarget& target)
{
    if (!target.exists || refusesWrite(target))
        return std::nullopt;
    if (std::optional<std::string> what = notAFile(backupPath(target)))
        return backupFailed(target, takenBy(*what));
    return std::nullopt;
}

std::optional<WriteOutcome> keepBackup(const SaveTarget& target, const Progress& progress)
{
    std::optional<std::string> error = copyToBackup(target, progress);
    if (!error)
        return std::nullopt;
    if (*error == saveCancelledText) {
        // Stopped by the user: told as a write that was stopped.
        WriteOutcome out;
        out.error = *error;
        out.beforeWriting = false;
        return out;
    }
    return backupFailed(target, *error);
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

}  // namespace sorvane
