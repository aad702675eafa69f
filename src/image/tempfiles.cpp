// The temporary files a save writes its new content to, and the removal of those
// that killed saves left behind.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

#include "image/fileparts.h"

namespace sorvane {

namespace {

namespace fs = std::filesystem;

// A new file is made as ".sorvane-new-" and six letters or digits (mkstemp's),
// locked, and then named ".sorvane-tmp-" and its inode number in hex. Only that
// name is ever removed, and only where the number is the file's own: a user's
// file named like ours, or a copy of one of ours, is another inode. The names
// are short: a name of up to 255 bytes plus a suffix would pass the limit.
constexpr std::string_view newPrefix = ".sorvane-new-";
constexpr std::string_view markedPrefix = ".sorvane-tmp-";

std::string markedName(ino_t inode)
{
    char digits[2 * sizeof(std::uint64_t) + 1];
    std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(inode));
    return std::string(markedPrefix) + digits;
}

// Whether a file that is there as `name` carries our mark.
bool carriesOurMark(std::string_view name, const struct stat& st)
{
    return name.starts_with(markedPrefix) && name == markedName(st.st_ino);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Renames without replacing a file that has the new name; a file system that
// cannot say so in one call takes a link and the removal of the old name.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

std::unique_ptr<TempFile> TempFile::make(const fs::path& folder, int& err)
{
    // A file of the user's that happens to have the marked name is left alone, and
    // another new file made (the refused ones kept until then, so that their inode
    // numbers are not taken again).
    std::vector<std::unique_ptr<TempFile>> refused;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = (folder / (std::string(newPrefix) + "XXXXXX")).string();
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            return nullptr;
        }
        auto temp = std::unique_ptr<TempFile>(new TempFile(fd, name));
        err = temp->markAsOurs(folder);
        if (err == 0)
            return temp;
        if (err != EEXIST)
            return nullptr;
        refused.push_back(std::move(temp));
    }
    return nullptr;
}

int TempFile::markAsOurs(const fs::path& folder)
{
    // Locked before it takes the marked name: a save that cleans up never sees it
    // unlocked while it lives. A file system without locks cannot tell; the file
    // is used all the same (and nothing there is ever removed as abandoned).
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return EAGAIN;
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        return errno;
    std::string marked = (folder / markedName(st.st_ino)).string();
    if (const int err = renameNoReplace(path_, marked))
        return err;
    path_ = std::move(marked);
    return 0;
}

TempFile::~TempFile()
{
    if (!renamed_)
        ::unlink(path_.c_str());
}

void removeAbandonedTemporaries(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(markedPrefix))
            continue;
        const fs::path path = folder / entry->d_name;
        Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {}, named {};
        if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || !carriesOurMark(name, held))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;  // a running save holds it (or the file system cannot say)
        if (::lstat(path.c_str(), &named) == 0 && sameFile(held, named))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace sorvane
