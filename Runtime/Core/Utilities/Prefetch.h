#pragma once
#include <cstddef>

// Asks for every cache line of [start, start + bytes) ahead of its use; bytes must be above 0.
inline void PrefetchBytes(const void* start, size_t bytes)
{
    const auto* first = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += 64)
    {
        __builtin_prefetch(first + offset);
    }
    __builtin_prefetch(first + bytes - 1);
}
