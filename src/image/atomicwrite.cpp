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

// A reason as a sentence of its own: capital first letter, full stop.
std::string sentence(std::string reason)
{
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z')
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    return reason + ".";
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

std::optional<std::string> writeAllAt(int fd, std::span<const std::uint8_t> bytes, const Progress& progress, off_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (progress && !progress(static_cast<std::int64_t>(done), static_cast<std::int64_t>(bytes.size())))
            return std::string(saveCancelledText);
        const ssize_t n = fileCalls().pwrite(fd, bytes.data() + done, std::min(ioChunk, bytes.size() - done),
                                             offset + static_cast<off_t>(done));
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

std::variant<SaveTarget, std::string> lockSaveTarget(const std::string& fileName, const ReplaceCheck& check,
                                                     FileLock& taken, const std::function<bool()>& goOn)
{
    // Each lock taken may turn out to be on a file the name no longer leads to; a
    // name that keeps changing under a save is given up on.
    constexpr int maxTries = 100;
    for (int tries = 0; tries < maxTries; ++tries) {
        auto resolved = resolveSaveTarget(fileName);
        if (std::holds_alternative<std::string>(resolved))
            return resolved;
        const SaveTarget& target = std::get<SaveTarget>(resolved);
        const FileStamp now = target.exists ? stampOf(target.st) : FileStamp{};
        std::optional<FileStamp> expected = check.expected;
        if (check.held && check.held->locks(now))
            expected = check.held->stamp();  // the file this program read: still as it was?
        else if (target.exists && !refusesWrite(target) && !taken.locks(now)) {
            LockedFile locked = openLocked(target.path.string(), LockWait::Bounded, goOn);
            if (locked.cancelled)
                return std::string(saveCancelledText);
            if (locked.openError == ENOENT)
                continue;  // removed meanwhile: looked at again
            if (locked.openError == EACCES)
                return resolved;  // a file the saver may write but not read takes no lock
            if (!locked.ok())
                return sentence(locked.error) + " The file was left as it was.";
            taken = FileLock(std::move(locked.fd), stampOf(locked.st));
            continue;  // the name looked at again, under the lock
        }
        if (expected && *expected != now)
            return std::string("Another program changed, replaced or removed the file meanwhile. It was left as "
                               "it was.");
        return resolved;
    }
    return std::string("Another program kept replacing the file. It was left as it was.");
}

WriteOutcome writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes,
                                 const Progress& progress, Backup backup, const ReplaceCheck& check)
{
    FileLock taken;  // held until the new file is in place
    auto resolved = lockSaveTarget(fileName, check, taken, [&progress] { return !progress || progress(0, -1); });
    if (auto* error = std::get_if<std::string>(&resolved)) {
        WriteOutcome out;
        out.error = *error;
        out.beforeWriting = *error != saveCancelledText;
        return out;
    }
    const SaveTarget& target = std::get<SaveTarget>(resolved);
    // Room for the backup and the new content: what killed saves left goes first.
    removeAbandonedTemporaries(target.folder());
    if (backup == Backup::KeepOriginal)
        if (std::optional<WriteOutcome> refused = backupNameTaken(target))
            return *refused;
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
