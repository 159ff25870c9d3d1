#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// Reads a stream that already lies in equal memory blocks, such as the blocks a
// BlockMemoryCacheWriter produced. The blocks are borrowed.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // `length` counts the stream's bytes over the blocks (a negative count reads as empty).
    MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, size_t blockSize);

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override;
    void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) override;

    void ReleaseBlock(int32_t) override {}

    uint64_t GetBlockSize() const override { return m_BlockSize; }

    EngineString GetStreamName() const override { return EngineString("none"); }

    uint64_t GetStreamLength() const override { return m_Length; }

    void* GetAddressOfMemory() override;

private:
    uint8_t** m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};
