#pragma once
// The system calls a save writes and syncs through. Release code never changes
// them; tests replace them to fail a sync, to stop a save in the middle of a
// write or to make a read slow, and put the defaults back afterwards.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include <sys/types.h>

namespace sorvane {

struct FileCalls {
    ssize_t (*read)(int fd, void* data, std::size_t count);
    ssize_t (*pwrite)(int fd, const void* data, std::size_t count, off_t offset);
    int (*fsync)(int fd);
};

// The calls in use; starts as the system's own.
FileCalls& fileCalls();

// The first size an image may not reach (2 GiB); tests lower it to see a file of
// unknown size refused without reading gigabytes.
std::int64_t& imageSizeLimit();

// How long a read for the command line or a save waits for a lock another program
// holds on the file before it gives up (a minute); tests shorten it.
std::chrono::milliseconds& lockWaitLimit();

}  // namespace sorvane
