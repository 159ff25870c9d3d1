/*
 * Serves short-lived allocations from a few fixed-size blocks by atomically advancing a fill
 * position, and falls back to an overflow heap. Allocate claims bytes and a live count in the
 * current block with one atomic add, then writes a header just before the user pointer;
 * FreeChecked validates that header and gives the live count back. Switching or recycling blocks
 * happens under m_Lock, and m_CurrentBlock is -1 while no block is usable. Overflow pointers are
 * recorded in m_OverflowIndex under a lock of their own, because their addresses lie outside the
 * blocks.
 */
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
using Lock = AllocatorLockScope<AllocatorSpinLock>;
// Equals sizeof(Header): 8 bytes of size plus two 4-byte words.
constexpr size_t kHeaderSize = 16;
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(size_t blockSize, int maxBlocks, const char* name,
                                                     BaseAllocator* overflow)
    : BaseAllocator(name)
    , m_BlockSize(static_cast<uint32_t>(blockSize))
    , m_MaxBlocks(maxBlocks < 1 ? 1 : (maxBlocks > 255 ? 255 : maxBlocks))
    , m_Overflow(overflow)
{
    // If this fails, m_Blocks stays null, the block count stays 0 and Allocate sends requests to
    // the overflow heap.
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Calloc(static_cast<size_t>(m_MaxBlocks), sizeof(Block)));
    if (m_Blocks != nullptr)
    {
        for (int i = 0; i < m_MaxBlocks; ++i)
        {
            new (&m_Blocks[i]) Block{nullptr, {0}};
        }
        Lock lock(m_Lock);
        MakeNewCurrentBlock(-1);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Lock lock(m_Lock);
    for (int i = 0; i < m_NumBlocks.load(); ++i)
    {
        // Poisoning is lifted before the memory goes back, since its next owner knows nothing of
        // it.
        VORLA_UNPOISON_MEMORY(m_Blocks[i].memory, m_BlockSize);
        LowLevelAllocator::Free(m_Blocks[i].memory);
    }
    LowLevelAllocator::Free(m_Blocks);
}

BaseAllocator* ThreadsafeLinearAllocator::Overflow() const
{
    return m_Overflow != nullptr ? m_Overflow : GetMemoryManager().GetAllocator(kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::TryRecycle(int index)
{
    uint64_t state = m_Blocks[index].state.load();
    // Only a block without live allocations may be reset. A claim that lands between the load and
    // the exchange changes the word, so the exchange fails, reloads the state and the live count
    // is tested again.
    while ((state >> kLiveShift) == 0)
    {
        if (m_Blocks[index].state.compare_exchange_weak(state, 0))
        {
            return true;
        }
    }
    return false;
}

// Prefers an emptied block over new memory, and returns false with m_CurrentBlock unchanged if
// neither can be had. The caller passes the block it just found full as skip, or -1 for none.
bool ThreadsafeLinearAllocator::MakeNewCurrentBlock(int skip)
{
    int chosen = -1;
    int count = m_NumBlocks.load();
    for (int i = 0; i < count && chosen < 0; ++i)
    {
        if (i != skip && TryRecycle(i))
        {
            chosen = i;
        }
    }
    if (chosen < 0 && count < m_MaxBlocks)
    {
        uint8_t* memory = static_cast<uint8_t*>(LowLevelAllocator::Malloc(m_BlockSize));
        if (memory != nullptr)
        {
            VORLA_POISON_MEMORY(memory, m_BlockSize);
            // The address is stored before m_NumBlocks is raised, because BlockIndexOf reads the
            // array without a lock and trusts each entry below the count.
            m_Blocks[count].memory = memory;
            m_Blocks[count].state.store(0);
            m_NumBlocks.store(count + 1);
            chosen = count;
        }
    }
    if (chosen < 0)
    {
        return false;
    }
    int current = m_CurrentBlock.load();
    while (!m_CurrentBlock.compare_exchange_weak(current, chosen))
    {
    }
    return true;
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t need)
{
    BaseAllocator* overflow = Overflow();
    // Counted before the pointer exists and uncounted only after it has left the index. Contains
    // relies on this to skip the index lookup when the count is 0.
    m_OverflowCount.fetch_add(1);
    void* raw = nullptr;
    if (m_Overflow != nullptr)
    {
        raw = overflow->Allocate(need, 16);
    }
    else
    {
        raw = MemAllocLabelledWithOptions(need, 16, kMemTempOverflow, 0, "", __LINE__);
    }
    if (raw == nullptr)
    {
        m_OverflowCount.fetch_sub(1);
    }
    return raw;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (size > UINT32_MAX)
    {
        return nullptr;
    }
    // Room for the 16-byte header and the worst alignment padding. For size 100 and alignment 16
    // this is 131.
    size_t need = size + alignment + 15;
    uint8_t* raw = nullptr;
    int blockIndex = -1;
    if (need < m_BlockSize && m_Blocks != nullptr)
    {
        for (;;)
        {
            int index = m_CurrentBlock.load();
            if (index < 0)
            {
                break;
            }
            Block& block = m_Blocks[index];
            // One add raises both the live count and the used bytes, so the block cannot be
            // recycled between the two. The sum is the state after this claim, whose bytes end at
            // used.
            uint64_t state =
                block.state.fetch_add((uint64_t(1) << kLiveShift) | need) + ((uint64_t(1) << kLiveShift) | need);
            uint64_t used = state & kUsedMask;
            if (used <= m_BlockSize)
            {
                raw = block.memory + used - need;
                blockIndex = index;
                break;
            }
            // Only the live count is undone. The used bytes stay raised, which keeps the block
            // full for later callers until it is recycled.
            block.state.fetch_sub(uint64_t(1) << kLiveShift);
            Lock lock(m_Lock);
            // Another thread may have switched blocks while this one waited for the lock; then the
            // loop simply retries with the new block. If no block can be found, -1 sends this and
            // later requests to overflow.
            if (m_CurrentBlock.load() == index && !MakeNewCurrentBlock(index))
            {
                int expected = index;
                m_CurrentBlock.compare_exchange_strong(expected, -1);
            }
        }
    }
    if (raw == nullptr)
    {
        raw = static_cast<uint8_t*>(AllocateOverflow(need));
        if (raw == nullptr)
        {
            return nullptr;
        }
    }
    // The result is at least 16 bytes past raw, leaving room for the header, and at most alignment
    // + 15. With alignment 16, raw offset 131 gives (131 + 31) & ~15 = 160, a distance of 29. The
    // alignment must be a power of two.
    uintptr_t userAddress =
        (reinterpret_cast<uintptr_t>(raw) + alignment + 15) & ~static_cast<uintptr_t>(alignment - 1);
    uint8_t* user = reinterpret_cast<uint8_t*>(userAddress);
    uint32_t distance = static_cast<uint32_t>(user - raw);
    // Bit 0 marks an overflow block, bits 1 to 8 hold the block index and the rest the distance
    // back to raw. Block 3 with distance 16 gives 16 << 9 | 3 << 1 = 8198.
    Header header{size, (distance << 9) | (blockIndex < 0 ? 1u : ((static_cast<uint32_t>(blockIndex) << 1) & 0x1FE)),
                  kLiveMark};
    VORLA_UNPOISON_MEMORY(user - kHeaderSize, kHeaderSize + size);
    memcpy(user - kHeaderSize, &header, sizeof(header));
    if (blockIndex < 0)
    {
        Lock lock(m_OverflowLock);
        if (!m_OverflowIndex.Insert(user))
        {
            MemFreeLabelled(raw, kMemTempOverflow);
            m_OverflowCount.fetch_sub(1);
            return nullptr;
        }
    }
    return user;
}

int ThreadsafeLinearAllocator::BlockIndexOf(const void* ptr) const
{
    const uint8_t* p = static_cast<const uint8_t*>(ptr);
    int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (p >= m_Blocks[i].memory && p < m_Blocks[i].memory + m_BlockSize)
        {
            return i;
        }
    }
    return -1;
}

// Returns whether the pointer belongs here, not whether it was freed: a second free inside a block
// is refused yet answers true. Null also answers true.
bool ThreadsafeLinearAllocator::FreeChecked(void* ptr, bool report)
{
    if (ptr == nullptr)
    {
        return true;
    }
    uint8_t* user = static_cast<uint8_t*>(ptr);
    int index = BlockIndexOf(ptr);
    bool overflowBlock = false;
    if (index < 0)
    {
        Lock lock(m_OverflowLock);
        // Removing the record claims the free, so a second free of the same overflow pointer finds
        // nothing and returns false.
        overflowBlock = m_OverflowIndex.Remove(ptr);
        if (!overflowBlock)
        {
            return false;
        }
    }
    Header header;
    const uint8_t* headerAddress = user - kHeaderSize;
    // A pointer into the first 16 bytes of a block has no room for a header before it, and reading
    // one would leave the block.
    bool headerInside = overflowBlock || headerAddress >= m_Blocks[index].memory;
    if (headerInside)
    {
        VORLA_UNPOISON_MEMORY(headerAddress, kHeaderSize);
        memcpy(&header, headerAddress, sizeof(header));
    }
    // The mark alone is not enough: the overflow bit and the stored index must also match where
    // the pointer was found.
    bool valid = headerInside && header.mark == kLiveMark &&
                 (overflowBlock ? (header.word & 1) != 0
                                : (header.word & 1) == 0 && static_cast<int>((header.word >> 1) & 0xFF) == index);
    if (!valid)
    {
        if (report)
        {
            char message[256];
            snprintf(message, sizeof(message), "%s: free of %p refused: %s", m_Name, ptr,
                     headerInside && header.mark == kFreedMark ? "the block was already freed (double free)"
                                                               : "the pointer is not a live block");
            ReportMessage(message, 0, "", __LINE__, kReportError, 0);
        }
        if (headerInside && !overflowBlock)
        {
            VORLA_POISON_MEMORY(headerAddress, kHeaderSize);
        }
        return !overflowBlock && index >= 0; // the memory is ours either way: never passed on
    }
    // Written while the allocation still counts as live. Once the count drops, the block can be
    // recycled and these bytes handed to another thread.
    header.mark = kFreedMark;
    memcpy(user - kHeaderSize, &header, sizeof(header));
    if (overflowBlock)
    {
        uint8_t* raw = user - (header.word >> 9);
        BaseAllocator* overflow = Overflow();
        if (m_Overflow != nullptr)
        {
            overflow->Deallocate(raw);
        }
        else
        {
            MemFreeLabelled(raw, kMemTempOverflow);
        }
        m_OverflowCount.fetch_sub(1);
        return true;
    }
    // Must come before the live count drops, or it could poison bytes that another thread has just
    // claimed.
    VORLA_POISON_MEMORY(user - kHeaderSize, kHeaderSize + header.size);
    uint64_t state = m_Blocks[index].state.fetch_sub(uint64_t(1) << kLiveShift) - (uint64_t(1) << kLiveShift);
    // With no current block, the free that empties a block puts it back into service. The test is
    // repeated under the lock because another thread may have installed a block meanwhile.
    if ((state >> kLiveShift) == 0 && m_CurrentBlock.load() < 0)
    {
        Lock lock(m_Lock);
        if (m_CurrentBlock.load() < 0 && TryRecycle(index))
        {
            int expected = -1;
            m_CurrentBlock.compare_exchange_strong(expected, index);
        }
    }
    return true;
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    return FreeChecked(ptr, true);
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    FreeChecked(ptr, true);
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
    {
        return Allocate(size, alignment);
    }
    // GetPtrSize reads the bytes before the pointer without checking them, so ownership has to be
    // settled first.
    if (!Contains(ptr))
    {
        return nullptr;
    }
    size_t recorded = GetPtrSize(ptr);
    // Shrinking keeps the pointer and leaves the recorded size as it was.
    if (recorded >= size && (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0)
    {
        return ptr;
    }
    void* fresh = Allocate(size, alignment);
    // On failure the old allocation stays live and unchanged.
    if (fresh == nullptr)
    {
        return nullptr;
    }
    memcpy(fresh, ptr, recorded < size ? recorded : size);
    TryDeallocate(ptr);
    return fresh;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr)
    {
        return false;
    }
    if (BlockIndexOf(ptr) >= 0)
    {
        return true;
    }
    if (m_OverflowCount.load() == 0)
    {
        return false;
    }
    Lock lock(m_OverflowLock);
    return m_OverflowIndex.Contains(ptr);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr) const
{
    Header header;
    const uint8_t* at = static_cast<const uint8_t*>(ptr) - kHeaderSize;
    VORLA_UNPOISON_MEMORY(at, kHeaderSize);
    memcpy(&header, at, sizeof(header));
    return static_cast<size_t>(header.size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        uint64_t state = m_Blocks[i].state.load();
        if ((state >> kLiveShift) != 0)
        {
            uint64_t used = state & kUsedMask;
            // Failed claims can push the used count past the block's end, so it is capped: 1200
            // used in a 1024-byte block counts as 1024. Headers, padding and freed pieces of a
            // live block are included; overflow memory is not.
            total += used < m_BlockSize ? used : m_BlockSize;
        }
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_NumBlocks.load()) * m_BlockSize;
}
