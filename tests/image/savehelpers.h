#pragma once
// What the tests of reading and saving files share: small images and file facts,
// a child process to save in, and faults put into the calls a save makes.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/bytestore.h"
#include "image/filecalls.h"
#include "support/biosbuilder.h"

namespace sorvane::test {

inline ByteStore imageOf(const Bytes& bytes)
{
    ByteStore image;
    image.assign(bytes);
    return image;
}

inline struct stat statOf(const std::filesystem::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st;
}

// The new-content temporary files in a folder (".sorvane-" and six characters).
inline std::vector<std::string> temporaryNames(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const std::string& name : dir.entries())
        if (name.starts_with(".sorvane-") && !name.starts_with(".sorvane-old-"))
            names.push_back(name);
    return names;
}

inline std::vector<std::string> sortedEntries(const TempDir& dir)
{
    std::vector<std::string> names = dir.entries();
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process and returns its exit code (-1 when it did not exit).
template <class F>
int inChild(F body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- faults injected into the calls a save makes ---------------------------------------

// Which file a fault hits: the file saved (by its inode) or any other the save writes.
enum class Where { Target, Other };
inline ino_t faultTarget = 0;
inline Where faultWhere = Where::Target;

inline bool faultHits(int fd)
{
    struct stat st {};
    ::fstat(fd, &st);
    return S_ISREG(st.st_mode) && (st.st_ino == faultTarget) == (faultWhere == Where::Target);
}

inline int failedSync(int fd)
{
    if (!faultHits(fd))
        return ::fsync(fd);
    errno = EIO;
    return -1;
}

// The system's calls again once a test is over, also when it failed.
struct FaultScope {
    FaultScope(const std::filesystem::path& target, Where where)
    {
        faultTarget = statOf(target).st_ino;
        faultWhere = where;
    }
    ~FaultScope() { fileCalls() = FileCalls{::read, ::pwrite, ::fsync}; }
};

}  // namespace sorvane::test
