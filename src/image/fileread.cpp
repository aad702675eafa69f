// Reading an image file whole, and the stamp of the file a name leads to.

#include <algorithm>
#include <cerrno>
#include <limits>

#include <sys/stat.h>

#include "image/filecalls.h"
#include "image/fileparts.h"
#include "image/outofmemory.h"

namespace sorvane {

namespace {

constexpr std::size_t unknownSizeChunk = 64 * 1024;

std::string noMemoryText(const std::string& fileName, std::size_t needed)
{
    return "Not enough memory to open " + fileName + ": reading it needs " + memoryAmount(needed) +
           ". Close other programs and open it again.";
}

std::string tooLargeText(const std::string& fileName)
{
    return "The file " + fileName + " is 2 GiB or larger. Sorvane opens images smaller than 2 GiB.";
}

// The first line a user knows, then which file and what the system said about it.
std::string cantOpen(const std::string& fileName, const std::string& reason)
{
    return std::string(cantOpenText) + "\n" + fileName + ": " + reason;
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

FileStamp stampOf(const struct stat& st)
{
    return {true,
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

FileStamp stampOfFd(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stampOf(st) : FileStamp{};
}

FileStamp fileStamp(const std::string& fileName)
{
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 ? stampOf(st) : FileStamp{};
}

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

ReadResult readImageFile(const std::string& fileName, const Progress& progress, ReadLock lock,
                         const PieceRead& onPiece)
{
    ReadResult result;
    // Another program holding a lock on the file means it is in use, or saving it
    // now. File systems without locks are not an obstacle.
    const LockWait wait = lock == ReadLock::TryOnce ? LockWait::Once : LockWait::Bounded;
    LockedFile opened = openLocked(fileName, wait, [&progress] { return !progress || progress(0, -1); });
    if (opened.cancelled) {
        result.cancelled = true;
        result.error = readCancelledText;
        return result;
    }
    if (!opened.ok()) {
        result.error = cantOpen(fileName, opened.error);
        return result;
    }
    const Fd& fd = opened.fd;
    const struct stat& st = opened.st;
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
    ImageBytes bytes;
    // Out of memory the read stops, saying how much it needed.
    const auto sized = [&](std::size_t wanted) {
        try {
            bytes.resize(wanted);
            return true;
        } catch (const std::bad_alloc&) {
            result.error = noMemoryText(fileName, wanted);
            return false;
        }
    };
    if (!sized(static_cast<std::size_t>(sizeKnown ? st.st_size : unknownSizeChunk)))
        return result;
    std::size_t got = 0;
    std::size_t seen = 0;  // the pieces before it were shown to onPiece
    const Progress reading = !onPiece ? progress : [&](std::int64_t done, std::int64_t all) {
        onPiece(seen, std::span<const std::uint8_t>(bytes.data() + seen, static_cast<std::size_t>(done) - seen), all);
        seen = static_cast<std::size_t>(done);
        return !progress || progress(done, all);
    };
    for (;;) {
        bool ended = false;
        if (auto error = readPieces(fd.get(), bytes, got, total, reading, ended)) {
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
        if (!sized(std::min(bytes.size() * 2, static_cast<std::size_t>(maxImageSize) + 1)))
            return result;
    }
    if (sizeKnown && got < bytes.size()) {
        result.error = "Error reading " + fileName + ": the file ended early.";
        return result;
    }
    bytes.resize(got);
    result.bytes = std::move(bytes);
    if (lock == ReadLock::WaitAndKeep)
        result.lock = FileLock(std::move(opened.fd), result.stamp);
    return result;
}

}  // namespace sorvane
