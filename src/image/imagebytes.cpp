#include "image/imagebytes.h"

#include <cstdlib>

#include <sys/mman.h>

#include "image/outofmemory.h"

namespace sorvane {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

std::size_t roundedToHugePages(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }

// Maps one huge page more than asked and gives back the parts before and after
// the first 2 MiB boundary, so that the whole buffer can be backed by huge pages.
void* mapAligned(std::size_t length)
{
    void* raw = ::mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw OutOfMemory(length);
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::size_t tail = hugePage - (aligned - start); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    auto* p = reinterpret_cast<void*>(aligned);
    ::madvise(p, length, MADV_HUGEPAGE);  // only advice: without huge pages the memory still works
    return p;
}

}  // namespace

void* allocateZeroed(std::size_t bytes)
{
    if (bytes >= hugePage)
        return mapAligned(roundedToHugePages(bytes));
    void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (!p)
        throw OutOfMemory(bytes);
    return p;
}

void releaseZeroed(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes >= hugePage)
        ::munmap(p, roundedToHugePages(bytes));
    else
        std::free(p);
}

}  // namespace sorvane
