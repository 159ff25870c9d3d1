#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>

// A sink of stream bytes taken one fixed-size block at a time; see CacheReaderBase for the layout.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // Records the final length of the stream once writing is complete.
    virtual bool SetStreamLength(uint64_t length) = 0;

    // True for writers that end in a file of their own; memory writers answer false.
    virtual bool IsFileWriter() const { return false; }

    virtual void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(int32_t blockIndex) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual EngineString GetStreamName() const = 0;
    virtual uint64_t GetStreamLength() const = 0;

    // The stream's bytes when they lie in one piece of memory; the default reports and answers null.
    virtual void* GetAddressOfMemory();
};
