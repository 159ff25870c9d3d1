#pragma once

#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A block reader that owns a stream held in memory (a serialized file built in memory, a fuzz
// input). The bytes are cut into equal blocks over one buffer.
class MemoryCacherRead : public CacheReaderBase
{
public:
    MemoryCacherRead(std::vector<uint8_t> bytes, size_t blockSize, const char* name = "memory")
        : m_Bytes(std::move(bytes))
        , m_Name(name)
    {
        for (size_t start = 0; start < m_Bytes.size(); start += blockSize)
        {
            m_Blocks.push_back(m_Bytes.data() + start);
        }
        m_Inner =
            std::make_unique<MemoryCacherReadBlocks>(m_Blocks.data(), static_cast<int32_t>(m_Bytes.size()), blockSize);
    }

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override
    {
        m_Inner->ReadDirect(destination, position, size);
    }

    void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) override
    {
        m_Inner->AcquireBlock(blockIndex, begin, end);
    }

    void ReleaseBlock(int32_t blockIndex) override { m_Inner->ReleaseBlock(blockIndex); }

    uint64_t GetBlockSize() const override { return m_Inner->GetBlockSize(); }

    EngineString GetStreamName() const override { return EngineString(m_Name.c_str()); }

    uint64_t GetStreamLength() const override { return m_Inner->GetStreamLength(); }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_Blocks;
    EngineString m_Name;
    std::unique_ptr<MemoryCacherReadBlocks> m_Inner;
};
