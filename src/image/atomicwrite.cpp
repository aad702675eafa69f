// Writing a file so that a failure leaves the old one as it was: the file a name
// leads to, the new content written to a temporary file and renamed over it, and
// the backup of the original kept first where a save asks for it.

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/filecalls.h"
#include "image/fileparts.h"

namespace sorvane {

namespace {

namespace fs = std::filesystem;

constexpr int maxLinkHops = 40;  // as the kernel allows

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The progress of one part of a longer piece of work: `before` bytes were done
// before it, of `total` in all.
Progress partOf(const Progress& progress, std::int64_t before, std::int64_t total)
{
    if (!progress)
        return {};
    return [&progress, before, total](std::int64_t done, std::int64_t) { return progress(before + done, total); };
}

}  // namespace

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

bool refusesWrite(const SaveTarget& target)
{
    return target.exists && (!S_ISREG(target.st.st_mode) || ::access(target.path.c_str(), W_OK) != 0);
}

bool isThere(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> writeAllAt(int fd, std::span<const std::uint8_t> bytes, const Progress& progress)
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

std::optional<std::string> syncFile(int fd)
{
    if (fileCalls().fsync(fd) != 0)
        return errnoText(errno);
    return std::nullopt;
}

void syncFolder(const fs::path& folder)
{
    Fd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid())
        fileCalls().fsync(dirFd.get());
}

WriteOutcome writeTarget(const SaveTarget& target, std::span<const std::uint8_t> bytes, SafetyCopy safety,
                         const Progress& progress)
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

}  // namespace sorvane
