#pragma once

#include <cstddef>
#include <cstdint>

// The size pass of a blob image: the bytes the image needs so far. A driver that leaves a member
// out of the image sets `skipNext` before it; the member's own size step then adds nothing and
// clears the flag.
struct BlobSize
{
    uint64_t size = 0;
    bool skipNext = false;

    void Align(size_t alignment) { size = (size + alignment - 1) & ~uint64_t(alignment - 1); }

    void Add(size_t bytes, size_t alignment)
    {
        Align(alignment);
        size += bytes;
    }

    // True, clearing the flag, when the next member is to be left out.
    bool TakeSkip()
    {
        const bool skip = skipNext;
        skipNext = false;
        return skip;
    }
};
