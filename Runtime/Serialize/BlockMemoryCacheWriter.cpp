/*
 * Stores a stream in separately allocated, fixed-size blocks that the writer owns. AcquireBlock
 * adds blocks as they are asked for, SetStreamLength fits the list to the final length, and the
 * destructor frees what is left.
 */
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstring>

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label)
    : m_Label(label)
    , m_Blocks(label)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        VORLA_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
    {
        // Zeroed, so that bytes a writer skipped never carry stale memory into the stream.
        uint8_t* block = static_cast<uint8_t*>(VORLA_MALLOC(m_Label, kBlockSize));
        std::memset(block, 0, kBlockSize);
        m_Blocks.push_back(block);
    }
}

bool BlockMemoryCacheWriter::SetStreamLength(uint64_t length)
{
    m_Length = length;
    // Length 255 keeps one block; length 256 keeps two, the second holding no stream bytes.
    ResizeBlocks(static_cast<size_t>(length / kBlockSize + 1));
    return true;
}

void BlockMemoryCacheWriter::AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end)
{
    if (static_cast<size_t>(blockIndex) + 1 > m_Blocks.size())
    {
        // Growth may move the pointer list but not the blocks, so ranges handed out earlier stay
        // valid.
        ResizeBlocks(static_cast<size_t>(blockIndex) + 1);
    }
    *begin = m_Blocks[static_cast<size_t>(blockIndex)];
    *end = *begin + kBlockSize;
}
