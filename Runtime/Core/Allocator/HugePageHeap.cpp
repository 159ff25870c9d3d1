#include "Runtime/Core/Allocator/HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr uintptr_t kHugePageBytes = uintptr_t(2) << 20;
// The largest fixed mmap threshold the C library accepts on 64-bit targets.
constexpr size_t kHeapBlockLimit = size_t(32) << 20;
} // namespace

size_t ReserveHugePageHeap()
{
    if (mallopt(M_MMAP_THRESHOLD, int(kHeapBlockLimit)) == 0 ||
        mallopt(M_TRIM_THRESHOLD, int(2 * kHeapBlockLimit)) == 0)
    {
        return 0;
    }
    // A block just below the threshold comes from the heap and grows it; freed, it stays there as the
    // heap's free top, which later blocks are carved from.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* block = std::malloc(kHeapBlockLimit - kHugePageBytes);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(block);
    const uintptr_t start = (before + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (block == nullptr || after <= start)
    {
        return 0;
    }
    if (madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE) != 0)
    {
        return 0;
    }
    return after - start;
}
