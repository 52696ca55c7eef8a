#pragma once
// Counts heap allocations by replacing the global operator new. Include this in exactly one file
// of a benchmark program (each bench/*.cpp is its own program), then read AllocationCount()
// before and after the measured work.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> gAllocations{0};
inline long AllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}
}  // namespace bench

// GCC sees the replaced operators inlined into callers and takes malloc/free for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
