// Locking the file a name leads to: opened without blocking, locked at once or
// after a bounded wait, and followed to the new file where a save renamed one
// over the name while this one waited.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "image/filecalls.h"
#include "image/fileparts.h"

namespace sorvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto firstPause = std::chrono::milliseconds(1);
constexpr auto longestPause = std::chrono::milliseconds(50);

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

enum class Taken { Yes, HeldByOther, Stopped };

// Takes the lock on an open file, trying again until the deadline while another
// holds it. A file system without locks counts as taken: such files still open.
Taken takeLock(int fd, Clock::time_point deadline, const std::function<bool()>& goOn)
{
    auto pause = firstPause;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Taken::Yes;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Taken::Yes;
        if (Clock::now() >= deadline)
            return Taken::HeldByOther;
        if (goOn && !goOn())
            return Taken::Stopped;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, longestPause);
    }
}

std::string heldText(LockWait wait)
{
    if (wait == LockWait::Once)
        return "another program holds a lock on it";
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(lockWaitLimit()).count();
    return "another program holds a lock on it and did not let go of it within " + std::to_string(seconds) +
           (seconds == 1 ? " second" : " seconds");
}

}  // namespace

std::chrono::milliseconds& lockWaitLimit()
{
    static std::chrono::milliseconds limit = std::chrono::minutes(1);
    return limit;
}

LockedFile openLocked(const std::string& fileName, LockWait wait, const std::function<bool()>& goOn)
{
    const Clock::time_point deadline = Clock::now() + (wait == LockWait::Bounded ? lockWaitLimit() : Clock::duration{});
    for (;;) {
        LockedFile out;
        out.fd = Fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!out.fd.valid()) {
            out.openError = errno;
            out.error = errnoText(errno);
            return out;
        }
        if (::fstat(out.fd.get(), &out.st) != 0) {
            out.error = errnoText(errno);
            return out;
        }
        if (!S_ISREG(out.st.st_mode)) {
            out.error = S_ISDIR(out.st.st_mode) ? errnoText(EISDIR) : "not a plain file";
            return out;
        }
        switch (takeLock(out.fd.get(), deadline, goOn)) {
        case Taken::Yes: break;
        case Taken::HeldByOther: out.error = heldText(wait); return out;
        case Taken::Stopped: out.cancelled = true; return out;
        }
        // Whoever held the lock may have written the file in place, or renamed a new
        // file over its name: the lock is worth something only on the file the name
        // leads to now.
        struct stat named {};
        if (::stat(fileName.c_str(), &named) == 0 && sameFile(named, out.st)) {
            if (::fstat(out.fd.get(), &out.st) != 0)
                out.error = errnoText(errno);
            return out;
        }
    }
}

}  // namespace sorvane
