// The save in place: for a file a rename cannot keep what it is, the old content
// is kept in a copy beside it first, and written back when the write fails. What
// a killed save left of that copy can be restored or discarded later.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/fileparts.h"

namespace sorvane {

namespace {

namespace fs = std::filesystem;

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

// ---- the old-content copy -----------------------------------------------------------------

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

}  // namespace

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
    FileLock taken;
    auto resolved = lockSaveTarget(fileName, {}, taken);
    if (auto* error = std::get_if<std::string>(&resolved))
        return *error;
    const SaveTarget& target = std::get<SaveTarget>(resolved);
    removeAbandonedTemporaries(target.folder());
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

}  // namespace sorvane
