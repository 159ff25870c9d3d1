#pragma once

#include <cstddef>

// Under AddressSanitizer the bump allocators poison their free space and the gaps between blocks,
// so overflows and uses after free inside their blocks are caught like on the system heap.
#if defined(VORLA_ASAN) && VORLA_ASAN
#include <sanitizer/asan_interface.h>
constexpr bool kMemoryPoisoning = true;
#define VORLA_POISON_MEMORY(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define VORLA_UNPOISON_MEMORY(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
constexpr bool kMemoryPoisoning = false;
#define VORLA_POISON_MEMORY(addr, size) ((void)(addr), (void)(size))
#define VORLA_UNPOISON_MEMORY(addr, size) ((void)(addr), (void)(size))
#endif

// Sanitizer builds serve labelled memory from system-heap blocks so that the sanitizers see every
// allocation; the pool heap is then tested on its own pools.
#if (defined(VORLA_ASAN) && VORLA_ASAN) || (defined(VORLA_TSAN) && VORLA_TSAN)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif
