#include "image/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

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
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sizeKnown ? st.st_size : unknownSizeChunk));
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

std::optional<std::string> writeFileAtomically(const std::string& fileName,
                                               std::span<const std::uint8_t> bytes, bool* openFailed)
{
    namespace fs = std::filesystem;
    if (openFailed)
        *openFailed = true;
    std::error_code ec;
    fs::path target(fileName);
    // Write through a symbolic link to the file it names, so the link stays.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        return "cannot write to this file";

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkstemp(tmpl.data()));
    if (!fd.valid())
        return errnoText(errno);
    const std::string tmpName = tmpl;
    auto fail = [&](int err) -> std::optional<std::string> {
        fd.close();
        ::unlink(tmpName.c_str());
        return errnoText(err);
    };
    // mkstemp makes the file private; give it the old file's mode, or for a new
    // file the mode any program would give it under the user's umask.
    ::fchmod(fd.get(), exists ? (old.st_mode & 07777) : (0666 & ~currentUmask()));
    if (openFailed)
        *openFailed = false;

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            return fail(EIO);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (fd.close() != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        return errnoText(err);
    }
    if (::rename(tmpName.c_str(), target.c_str()) != 0) {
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

SaveResult saveImageFile(ByteStore& image, const std::string& fileName)
{
    if (image.empty())
        return {SaveStatus::Empty, nothingToSaveText};
    // The checksum goes into the last byte as a plain store: no mark, no redraw.
    const std::uint8_t previousLast = image.readByte(image.byteCount() - 1);
    image.writeByte(image.byteCount() - 1, computeChecksum(image));
    bool openFailed = false;
    if (auto error = writeFileAtomically(fileName, image.bytes(), &openFailed)) {
        if (openFailed) {
            // Nothing was written: the image keeps its last byte as it was.
            image.writeByte(image.byteCount() - 1, previousLast);
            return {SaveStatus::CannotOpen, cantSavePrefix + fileName};
        }
        return {SaveStatus::WriteFailed, *error + "\nThe file " + fileName + " was left as it was."};
    }
    return {SaveStatus::Saved, savedText};
}

bool saveFile(ByteStore& image, const std::string& fileName, Messages& messages)
{
    const SaveResult result = saveImageFile(image, fileName);
    messages.show(result.message);
    return result.ok();
}

}  // namespace sorvane
