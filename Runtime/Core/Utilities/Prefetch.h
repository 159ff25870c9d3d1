#pragma once
#include <cstddef>

// Asks for every cache line of [start, start + bytes) ahead of its use; an empty range, or none at
// all (null), asks for nothing.
inline void PrefetchBytes(const void* start, size_t bytes)
{
    if (start == nullptr || bytes == 0)
    {
        return;
    }
    const auto* first = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += 64)
    {
        __builtin_prefetch(first + offset);
    }
    __builtin_prefetch(first + bytes - 1);
}
