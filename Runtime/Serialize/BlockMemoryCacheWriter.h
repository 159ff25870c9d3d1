#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/CacheWriterBase.h"

#include <cstddef>
#include <cstdint>

// Writes a stream into 256-byte memory blocks allocated on demand (object cloning writes an
// object here and reads it back through a MemoryCacherReadBlocks over the same blocks).
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelIdentifier label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps the length and trims the block list to length / 256 + 1 blocks.
    bool SetStreamLength(uint64_t length) override;
    void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) override;

    void ReleaseBlock(int32_t) override {}

    uint64_t GetBlockSize() const override { return kBlockSize; }

    EngineString GetStreamName() const override { return EngineString("MemoryStream"); }

    uint64_t GetStreamLength() const override { return m_Length; }

    // The block list for a MemoryCacherReadBlocks; valid until the next write or trim.
    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }

    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void ResizeBlocks(size_t count);

    MemLabelIdentifier m_Label;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Length = 0;
};
