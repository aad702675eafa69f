#pragma once
// Waiting, without a clock, until another process has a file open: the test goes
// on only once that process is at the point it means to test (waiting for a lock
// on the file, say).

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/types.h>

namespace sorvane::test {

// Where process `pid` has the file `file` leads to now open, the offset it has
// read to; -1 when it has not.
inline long long openAt(pid_t pid, const std::filesystem::path& file)
{
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(file, ec);
    const std::string proc = "/proc/" + std::to_string(pid);
    for (std::filesystem::directory_iterator it(proc + "/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        if (std::filesystem::read_symlink(it->path(), linkEc) != target)
            continue;
        std::ifstream info(proc + "/fdinfo/" + it->path().filename().string());
        std::string key;
        long long pos = 0;
        return info >> key >> pos && key == "pos:" ? pos : 0;
    }
    return -1;
}

// Whether process `pid` has the file `file` leads to now open.
inline bool hasOpen(pid_t pid, const std::filesystem::path& file) { return openAt(pid, file) >= 0; }

// The process has ended (or is a zombie nobody waited for yet).
inline bool hasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t afterName = line.rfind(')');
    return afterName == std::string::npos || line.compare(afterName, 3, ") Z") == 0;
}

// True once the process has the file open; false when it ended first.
inline bool waitUntilItOpens(pid_t pid, const std::filesystem::path& file)
{
    while (!hasOpen(pid, file)) {
        if (hasEnded(pid))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace sorvane::test
