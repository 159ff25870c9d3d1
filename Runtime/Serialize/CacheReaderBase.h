#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>

// A source of stream bytes handed out one fixed-size block at a time. Block i covers the stream
// positions [i * block size, (i + 1) * block size); the last block may be shorter.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies `size` bytes from the absolute stream position, bypassing the blocks.
    virtual void ReadDirect(void* destination, uint64_t position, uint64_t size) = 0;

    // Makes the block available; [*begin, *end) are its valid bytes (empty past the stream's end).
    virtual void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(int32_t blockIndex) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual EngineString GetStreamName() const = 0;
    virtual uint64_t GetStreamLength() const = 0;

    // The stream's bytes when they lie in one piece of memory; the default reports and answers null.
    virtual void* GetAddressOfMemory();
};
