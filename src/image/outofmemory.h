#pragma once
// Running out of memory, said in words: what could not be done and how much
// memory it needed, never a bare "std::bad_alloc".

#include <cstdint>
#include <new>
#include <string>

namespace sorvane {

// An amount of memory as a user reads it: "640 bytes", "64 KiB", "1.5 GiB".
inline std::string memoryAmount(std::uint64_t bytes)
{
    constexpr const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    std::size_t unit = 0;
    std::uint64_t tenths = bytes * 10;
    while (tenths >= 1024 * 10 && unit + 1 < std::size(units)) {
        tenths = (tenths + 512) / 1024;
        ++unit;
    }
    const std::string whole = std::to_string(tenths / 10);
    return (tenths % 10 == 0 || tenths >= 1000 ? whole : whole + "." + std::to_string(tenths % 10)) + " " + units[unit];
}

// A buffer of `bytes` could not be had (the image's own buffers throw this).
class OutOfMemory : public std::bad_alloc {
public:
    explicit OutOfMemory(std::uint64_t bytes)
        : bytes_(bytes), text_("Not enough memory: " + memoryAmount(bytes) + " more were needed.")
    {
    }
    std::uint64_t bytes() const { return bytes_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::uint64_t bytes_;
    std::string text_;
};

// The text of an error nobody handled: a plain out-of-memory in words, else its own.
inline std::string errorText(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) && !dynamic_cast<const OutOfMemory*>(&e))
        return "Not enough memory to finish this. Close other programs, or work on a smaller image.";
    return e.what();
}

}  // namespace sorvane
