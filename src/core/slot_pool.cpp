/*
 * Gets and releases raw memory chunks. On Linux, requests from half of kHugeChunk up are mapped in
 * whole, aligned huge pages; smaller ones, and all on other systems, come from malloc. The byte
 * count alone picks the route, so FreeChunk needs the same count that AllocateChunk was given.
 */
#include "slot_pool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace dendrix {

namespace {

// A chunk this large is rounded up to whole huge pages and mapped on its own.
bool IsHuge(std::size_t bytes) { return bytes >= detail::kHugeChunk / 2; }
std::size_t HugeSize(std::size_t bytes)
{
    return (bytes + detail::kHugeChunk - 1) / detail::kHugeChunk * detail::kHugeChunk;
}

}  // namespace

void* detail::AllocateChunk(std::size_t bytes)
{
#if defined(__linux__)
    if (IsHuge(bytes)) {
        // Map one huge page more than needed, then cut the ends so that the rest is aligned.
        const std::size_t size = HugeSize(bytes);
        void* raw = ::mmap(nullptr, size + kHugeChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        // The mask needs kHugeChunk to be a power of two. With H for kHugeChunk, a start at 2.25 H
        // gives 3 H: 0.75 H is cut in front and 0.25 H behind.
        const std::uintptr_t aligned = (start + kHugeChunk - 1) & ~(std::uintptr_t(kHugeChunk) - 1);
        if (aligned > start) ::munmap(raw, aligned - start);
        if (const std::size_t tail = start + size + kHugeChunk - (aligned + size)) {
            ::munmap(reinterpret_cast<void*>(aligned + size), tail);
        }
#if defined(MADV_HUGEPAGE)
        ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
        return reinterpret_cast<void*>(aligned);
    }
#endif
    void* chunk = std::malloc(bytes);
    if (!chunk) throw std::bad_alloc();
    return chunk;
}

void detail::AdviseHugePages(void* start, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Rounded inward, start up and end down, so the advice covers only huge pages lying wholly in
    // the range; a range holding none is left alone.
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + kHugeChunk - 1) & ~(std::uintptr_t(kHugeChunk) - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(std::uintptr_t(kHugeChunk) - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void detail::FreeChunk(void* chunk, std::size_t bytes) noexcept
{
#if defined(__linux__)
    // munmap must get the rounded size, as the mapping is longer than the bytes asked for.
    if (IsHuge(bytes)) {
        ::munmap(chunk, HugeSize(bytes));
        return;
    }
#endif
    std::free(chunk);
}

}  // namespace dendrix
