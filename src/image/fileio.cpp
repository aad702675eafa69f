#include "image/fileio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <variant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/imageops.h"

namespace sorvane {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int close()
    {
        int rc = 0;
        if (fd_ >= 0)
            rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

std::string errnoText(int err) { return std::strerror(err); }

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

constexpr std::int64_t maxImageSize = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t unknownSizeChunk = 64 * 1024;

std::string tooLargeText(const std::string& fileName)
{
    return "The file " + fileName + " is 2 GiB or larger. Sorvane opens images smaller than 2 GiB.";
}

}  // namespace

ReadResult readImageFile(const std::string& fileName)
{
    ReadResult result;
    Fd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        result.error = cantOpenText;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = cantOpenText;
        return result;
    }
    // Another program holding a lock on the file means it is in use. File systems
    // without locks are not an obstacle.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        result.error = cantOpenText;
        return result;
    }
    if (st.st_size > maxImageSize) {
        result.error = tooLargeText(fileName);
        return result;
    }
    // Files of the kernel's pseudo file systems report a size of 0 and still have
    // content: for them the size is not known in advance and they are read to their end.
    const bool sizeKnown = st.st_size > 0;
    ImageBytes bytes(static_cast<std::size_t>(sizeKnown ? st.st_size : unknownSizeChunk));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (sizeKnown)
                break;
            if (bytes.size() >= static_cast<std::size_t>(maxImageSize)) {
                result.error = tooLargeText(fileName);
                return result;
            }
            bytes.resize(std::min(bytes.size() * 2, static_cast<std::size_t>(maxImageSize) + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The file was opened without blocking: a file that has nothing to give
            // yet would otherwise hang the program.
            result.error = "Error reading " + fileName + ": " +
                           (errno == EAGAIN || errno == EWOULDBLOCK ? std::string("no data is ready to be read.")
                                                                    : errnoText(errno));
            return result;
        }
        if (n == 0) {
            if (!sizeKnown)
                break;
            result.error = "Error reading " + fileName + ": the file ended early.";
            return result;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > static_cast<std::size_t>(maxImageSize)) {
        result.error = tooLargeText(fileName);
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

std::optional<std::string> writeAllAt(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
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

// The whole content, then its length, then the disk.
std::optional<std::string> replaceContent(int fd, std::span<const std::uint8_t> bytes)
{
    if (auto error = writeAllAt(fd, bytes))
        return error;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        return errnoText(errno);
    return std::nullopt;
}

// For a file a rename cannot keep what it is (another name links to it, its owner
// cannot be given to a new file, its folder takes no new file): the file itself is
// overwritten. Its old content is read first and written back if anything fails.
std::optional<std::string> overwriteInPlace(const SaveTarget& target, std::span<const std::uint8_t> bytes,
                                            bool* openFailed)
{
    Fd fd(::open(target.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return errnoText(errno);
    std::vector<std::uint8_t> old(static_cast<std::size_t>(target.st.st_size));
    if (auto error = readAllAt(fd.get(), old))
        return error;
    if (openFailed)
        *openFailed = false;
    if (auto error = replaceContent(fd.get(), bytes)) {
        if (replaceContent(fd.get(), old))
            return *error + " (the old content could not be written back either)";
        return error;
    }
    if (fd.close() != 0)
        return errnoText(errno);
    return std::nullopt;
}

// A short temporary name: a name of up to 255 bytes plus a suffix would pass the limit.
constexpr const char* tempPattern = ".sorvane-XXXXXX";

}  // namespace

std::optional<std::string> writeFileAtomically(const std::string& fileName,
                                               std::span<const std::uint8_t> bytes, bool* openFailed)
{
    if (openFailed)
        *openFailed = true;
    auto resolved = resolveSaveTarget(fileName);
    if (auto* error = std::get_if<std::string>(&resolved))
        return *error;
    const SaveTarget& target = std::get<SaveTarget>(resolved);
    if (target.exists && (!S_ISREG(target.st.st_mode) || ::access(target.path.c_str(), W_OK) != 0))
        return "cannot write to this file";
    if (target.exists && target.st.st_nlink > 1)
        return overwriteInPlace(target, bytes, openFailed);

    const fs::path dir = target.path.has_parent_path() ? target.path.parent_path() : fs::path(".");
    std::string tmpl = (dir / tempPattern).string();
    Fd fd(::mkstemp(tmpl.data()));
    if (!fd.valid()) {
        const int err = errno;
        if (target.exists && (err == EACCES || err == EPERM))
            return overwriteInPlace(target, bytes, openFailed);
        return errnoText(err);
    }
    const std::string tmpName = tmpl;
    auto fail = [&](int err) -> std::optional<std::string> {
        fd.close();
        ::unlink(tmpName.c_str());
        return errnoText(err);
    };
    if (target.exists && ::fchown(fd.get(), target.st.st_uid, target.st.st_gid) != 0) {
        // The new file would belong to someone else than the old one did.
        fd.close();
        ::unlink(tmpName.c_str());
        return overwriteInPlace(target, bytes, openFailed);
    }
    // mkstemp makes the file private; give it the old file's mode (after the owner,
    // since a change of owner clears set-user-ID), or for a new file the mode any
    // program would give it under the user's umask.
    if (::fchmod(fd.get(), target.exists ? (target.st.st_mode & 07777) : (0666 & ~currentUmask())) != 0)
        return fail(errno);
    if (openFailed)
        *openFailed = false;

    if (auto error = writeAllAt(fd.get(), bytes)) {
        fd.close();
        ::unlink(tmpName.c_str());
        return error;
    }
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (fd.close() != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        return errnoText(err);
    }
    if (::rename(tmpName.c_str(), target.path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        return errnoText(err);
    }
    // Make the rename itself durable.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid())
        ::fsync(dirFd.get());
    return std::nullopt;
}

void ignoreFileSizeSignal()
{
    // Past a file-size limit the kernel would end the program mid-save, edits and
    // all; ignored, the write fails with EFBIG and the save reports it.
    std::signal(SIGXFSZ, SIG_IGN);
}

SaveResult saveImageFile(ByteStore& image, const std::string& fileName)
{
    if (image.empty())
        return {SaveStatus::Empty, nothingToSaveText};
    // The checksum goes into the last byte as a plain store: no mark, no redraw.
    image.commitStep();
    const std::uint8_t previousLast = image.readByte(image.byteCount() - 1);
    image.writeByte(image.byteCount() - 1, computeChecksum(image));
    bool openFailed = false;
    const auto error = writeFileAtomically(fileName, image.bytes(), &openFailed);
    if (error && openFailed)
        image.writeByte(image.byteCount() - 1, previousLast);  // nothing was written: the last byte stays
    image.commitStep(StepJoin::Previous);
    if (!error) {
        image.markSaved();
        return {SaveStatus::Saved, savedText};
    }
    // The described first line, then why: a missing folder, a loop of links.
    if (openFailed)
        return {SaveStatus::CannotOpen, cantSavePrefix + fileName + "\n" + *error};
    return {SaveStatus::WriteFailed, *error + "\nThe file " + fileName + " was left as it was."};
}

bool saveFile(ByteStore& image, const std::string& fileName, Messages& messages)
{
    const SaveResult result = saveImageFile(image, fileName);
    messages.show(result.message);
    return result.ok();
}

}  // namespace sorvane
