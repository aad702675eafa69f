#pragma once
// An open file descriptor that closes itself, and the system's words for an
// errno value: what the file reading and writing code shares.

#include <cstring>
#include <string>
#include <utility>

#include <unistd.h>

namespace sorvane {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes it now, so that a failed close can be told; 0 when it was closed already.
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

inline std::string errnoText(int err) { return std::strerror(err); }

}  // namespace sorvane
