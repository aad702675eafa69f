// The temporary files a save writes its new content to, and the removal of those
// that killed saves left behind.

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

#include "image/fileparts.h"

namespace sorvane {

namespace {

namespace fs = std::filesystem;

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

}  // namespace

std::unique_ptr<TempFile> TempFile::make(const fs::path& folder, int& err)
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

TempFile::~TempFile()
{
    if (!renamed_)
        ::unlink(path_.c_str());
}

bool TempFile::locked()
{
    // A file system without locks cannot tell: the file is used all the same.
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat mine {}, named {};
    return ::fstat(fd_.get(), &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 && sameFile(mine, named);
}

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

}  // namespace sorvane
