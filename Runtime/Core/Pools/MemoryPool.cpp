/*
 * Cuts chunks into equal blocks and keeps the free ones in a linked list whose links lie in the
 * blocks' own first bytes. Allocate pops the head and calls AddChunk when the list is empty;
 * Deallocate pushes a block back. Separately, a global list owns registered pools, which
 * StaticDestroyMemoryPools destroys together.
 */
#include "Runtime/Core/Pools/MemoryPool.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <cstring>
#include <new>

namespace
{
constexpr int kMinimumBlockSize = 8;
constexpr int kChunkGranule = 4096;

// The list of pools that live for the whole run; its storage comes from "PoolAlloc".
dynamic_array<MemoryPool*>* g_RegisteredPools = nullptr;

// Copies the link bytewise because a block need not be aligned for a pointer: with 12-byte blocks
// the second one starts at offset 12.
void* NextOf(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void SetNextOf(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

// A chunk request of 5000 rounds up to 8192, which holds 81 blocks of 100 bytes. Members are
// initialised in declaration order, so m_BlockSize and m_ChunkSize must stay declared before
// m_BlocksPerChunk.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int allocatedSizeOfChunk, MemLabelIdentifier label,
                       int alignment)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize)
    , m_ChunkSize((allocatedSizeOfChunk + kChunkGranule - 1) / kChunkGranule * kChunkGranule)
    , m_BlocksPerChunk(m_ChunkSize / m_BlockSize)
    , m_Chunks(label)
    , m_Alignment(alignment)
    , m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    // Chunks go back even if blocks are still handed out, so no block may be used after this.
    for (void* chunk : m_Chunks)
    {
        MemFreeLabelled(chunk, m_Label);
    }
}

void MemoryPool::AddChunk()
{
    // A block larger than the chunk gives zero blocks, and the last link below would then be
    // written in front of the chunk. Allocate returns null without a message in this case.
    if (!m_AllowGrow || m_BlocksPerChunk == 0)
    {
        return;
    }
    uint8_t* chunk = static_cast<uint8_t*>(MemAllocLabelledWithOptions(
        m_ChunkSize, m_Alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (chunk == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Chunks.push_back(chunk);
    for (int i = 0; i + 1 < m_BlocksPerChunk; ++i)
    {
        SetNextOf(chunk + i * m_BlockSize, chunk + (i + 1) * m_BlockSize);
    }
    // The last block continues into the old list, which is empty when Allocate makes the call.
    SetNextOf(chunk + (m_BlocksPerChunk - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = chunk;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                                 static_cast<int>(size), m_BlockSize)
                        .c_str());
        return nullptr;
    }
    if (m_FreeHead == nullptr)
    {
        AddChunk();
        if (m_FreeHead == nullptr)
        {
            return nullptr;
        }
    }
    void* block = m_FreeHead;
    // The link must be read before the caller gets the block and writes over it.
    m_FreeHead = NextOf(block);
    ++m_Allocated;
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    // Overwrites the start of the block, so its contents are gone. The block must come from this
    // pool and be given back once; the next Allocate returns it first.
    SetNextOf(block, m_FreeHead);
    m_FreeHead = block;
    --m_Allocated;
}

// The pool list is made when the engine's runtime starts and its pools are destroyed together at
// its end.
static RegisterInitCallbacksOnLoad s_MemoryPoolCallbacks(StaticInitializeMemoryPools, StaticDestroyMemoryPools, 0);

void StaticInitializeMemoryPools()
{
    if (g_RegisteredPools == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(dynamic_array<MemoryPool*>), kMemPoolAlloc, 16, "", __LINE__);
        g_RegisteredPools = new (memory) dynamic_array<MemoryPool*>(kMemPoolAlloc);
    }
}

void StaticDestroyMemoryPools()
{
    if (g_RegisteredPools == nullptr)
    {
        return;
    }
    for (MemoryPool* pool : *g_RegisteredPools)
    {
        // The pool was built by placement new, so its destructor and the release of its memory are
        // separate steps, in this order.
        pool->~MemoryPool();
        MemFreeLabelled(pool, kMemPoolAlloc);
    }
    g_RegisteredPools->~dynamic_array<MemoryPool*>();
    MemFreeLabelled(g_RegisteredPools, kMemPoolAlloc);
    // Lets a later start-up or registration build a fresh list.
    g_RegisteredPools = nullptr;
}

void RegisterMemoryPool(MemoryPool* pool)
{
    // Creates the list if registration comes before the start-up callback; otherwise it does
    // nothing.
    StaticInitializeMemoryPools();
    g_RegisteredPools->push_back(pool);
}

size_t GetRegisteredMemoryPoolCount()
{
    return g_RegisteredPools != nullptr ? g_RegisteredPools->size() : 0;
}
