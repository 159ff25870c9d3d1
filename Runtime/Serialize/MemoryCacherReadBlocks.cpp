/*
 * Serves a stream from borrowed memory blocks, either one block at a time or as a copied byte
 * range. ReadDirect goes through AcquireBlock, so the shorter last block is worked out in one
 * place.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cassert>
#include <cstring>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, size_t blockSize)
    : m_Blocks(blocks)
    , m_Length(length > 0 ? static_cast<uint64_t>(length) : 0)
    , m_BlockSize(blockSize)
{
    assert(blockSize != 0);
}

// With length 10 and blocks of 4, block 2 starts at 8 and is handed out with 2 bytes.
void MemoryCacherReadBlocks::AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end)
{
    uint64_t start = static_cast<uint64_t>(blockIndex) * m_BlockSize;
    if (blockIndex < 0 || start >= m_Length)
    {
        // Past the stream's end there is no block to touch: hand out an empty range.
        static uint8_t s_Empty;
        *begin = *end = &s_Empty;
        return;
    }
    *begin = m_Blocks[blockIndex];
    *end = *begin + std::min(m_BlockSize, m_Length - start);
}

void MemoryCacherReadBlocks::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (size == 0)
    {
        return;
    }
    // Bytes past the stream's end are delivered as zeros; every block before it is whole.
    if (position + size > m_Length)
    {
        const uint64_t from = std::max(position, m_Length);
        std::memset(out + (from - position), 0, position + size - from);
    }
    uint64_t first = position / m_BlockSize;
    uint64_t last = (position + size - 1) / m_BlockSize;
    // In that stream a read of 8 bytes at 6 has its last 4 zeroed above, then gets 2 bytes from
    // block 1 and 2 from block 2; block 3 starts past the end, so the loop stops.
    for (uint64_t i = first; i <= last && i * m_BlockSize < m_Length; ++i)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        AcquireBlock(static_cast<int32_t>(i), &begin, &end);
        uint64_t blockStart = i * m_BlockSize;
        uint64_t from = std::max(position, blockStart);
        uint64_t to = std::min(position + size, blockStart + static_cast<uint64_t>(end - begin));
        if (from < to)
        {
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        }
        ReleaseBlock(static_cast<int32_t>(i));
    }
}

void* MemoryCacherReadBlocks::GetAddressOfMemory()
{
    // This is the first block's address; reading on past that block needs blocks that lie back to
    // back.
    return m_Length != 0 ? m_Blocks[0] : nullptr;
}
