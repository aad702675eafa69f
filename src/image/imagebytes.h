#pragma once
// Memory for buffers as large as an image: the bytes themselves, the copy of the
// file as loaded once the length changes, the changed-mark bits.
//
// The memory arrives zeroed and a vector does not fill it again (its elements are
// default-initialised), so a buffer that read() fills is written once, and a
// bit array that is mostly clear costs nothing until a bit is set. Buffers of
// 2 MiB and more are mapped straight from the kernel on a 2 MiB boundary with
// huge pages advised: first touching fresh memory is what makes a large load
// slow, and huge pages take a fraction of that time.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace sorvane {

void* allocateZeroed(std::size_t bytes);
void releaseZeroed(void* p, std::size_t bytes) noexcept;

template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(allocateZeroed(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { releaseZeroed(p, n * sizeof(T)); }

    // A new element is left as the memory holds it (zero); a given value is stored.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// The bytes of an image.
using ImageBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

}  // namespace sorvane
