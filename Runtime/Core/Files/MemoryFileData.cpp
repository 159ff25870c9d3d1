/*
 * Keeps file contents in memory behind a read, write and resize interface, in two layouts. The
 * first spreads the bytes over fixed-size blocks allocated when they are first written; the second
 * keeps one contiguous array, which may sit on memory supplied by the caller. In both, m_Mutex
 * guards the contents, and Lock returns with it held, so each Lock needs a matching Unlock from
 * the same thread. Reads stop at the file's end, and gaps that were never written read as zero.
 */
#include "Runtime/Core/Files/MemoryFileData.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <limits>

// A block size of 0 selects the default, which also keeps the divisions by m_BlockSize below
// valid.
MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize)
    : MemoryFileData(label)
    , m_BlockSize(blockSize == 0 ? kDefaultBlockSize : blockSize)
    , m_Blocks(label)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    // The array holds raw pointers, so the blocks have to be freed before it goes away.
    ResizeSlots(0);
}

// Callers hold m_Mutex, except the destructor. Blocks past `count` are freed, and new slots start
// as null, meaning a block of zeros that takes no memory.
void MultiBlocksMemoryFileData::ResizeSlots(uint32_t count)
{
    size_t oldCount = m_Blocks.size();
    for (size_t i = count; i < oldCount; ++i)
    {
        if (m_Blocks[i] != nullptr)
        {
            MemFreeLabelled(m_Blocks[i], GetLabel());
        }
    }
    if (count > oldCount && m_Blocks.capacity() < count)
    {
        // Capacity at least doubles, so a file growing block by block seldom moves its table: with
        // capacity 64, asking for 65 slots reserves 128.
        m_Blocks.reserve(std::max<size_t>(2 * m_Blocks.capacity(), count));
    }
    m_Blocks.resize_initialized(count, nullptr);
}

// A file that fits one allocated block is exposed directly, so edits through the view change the
// file. Otherwise the view is a joined copy, and edits to it are dropped by Unlock.
bool MultiBlocksMemoryFileData::Lock(void** view)
{
    m_Mutex.Lock();
    if (m_Size == 0)
    {
        *view = nullptr;
    }
    else if (m_Size <= m_BlockSize && m_Blocks[0] != nullptr)
    {
        *view = m_Blocks[0];
    }
    else
    {
        void* copy = MemAllocLabelled(m_Size, GetLabel(), 16, "", __LINE__);
        // Read takes m_Mutex again while it is already held here, so the mutex must allow the same
        // thread to lock it twice.
        Read(0, m_Size, copy);
        *view = copy;
    }
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* view)
{
    // A view that is not the first block must be the copy made by Lock, and is freed here. The
    // comparison needs the mutex, so it is released last.
    if (view != nullptr && (m_Blocks.empty() || view != m_Blocks[0]))
    {
        MemFreeLabelled(view, GetLabel());
    }
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t count, void* destination)
{
    ScopedMutexLock lock(m_Mutex);
    if (position >= m_Size)
    {
        return 0;
    }
    // Clipped by subtraction, so a huge `count` cannot overflow a sum.
    count = std::min(count, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t index = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    uint64_t copied = 0;
    while (copied < count && index < m_Blocks.size())
    {
        // A step ends at the block's edge. With 4096-byte blocks, reading 200 bytes at 4000 takes
        // 96 from block 0, then 104 from the start of block 1.
        uint64_t step = std::min(count - copied, m_BlockSize - offset);
        if (m_Blocks[index] != nullptr)
        {
            std::memcpy(out + copied, m_Blocks[index] + offset, step);
        }
        else
        {
            std::memset(out + copied, 0, step);
        }
        copied += step;
        offset = 0;
        ++index;
    }
    return copied;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t count, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    if (count == 0)
    {
        return 0;
    }
    // The slot count is 32-bit: refuse a write whose end it cannot reach instead of wrapping.
    if (position > std::numeric_limits<uint64_t>::max() - count)
    {
        return 0;
    }
    uint64_t end = position + count;
    // An end exactly on a block edge gets one spare slot: with 4096-byte blocks, writing 4096
    // bytes at 0 asks for 2 slots, and the second stays null.
    uint64_t needed = end / m_BlockSize + 1;
    if (needed > std::numeric_limits<uint32_t>::max())
    {
        return 0;
    }
    if (m_Blocks.size() < needed)
    {
        ResizeSlots(static_cast<uint32_t>(needed));
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t index = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    uint64_t written = 0;
    while (written < count)
    {
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = static_cast<uint8_t*>(MemAllocLabelled(m_BlockSize, GetLabel(), 16, "", __LINE__));
            // Zeroed because the write may cover just part of the block, and the rest must read as
            // zero.
            std::memset(m_Blocks[index], 0, m_BlockSize);
        }
        uint64_t step = std::min(count - written, m_BlockSize - offset);
        std::memcpy(m_Blocks[index] + offset, in + written, step);
        written += step;
        offset = 0;
        ++index;
    }
    // Overwriting inside the file leaves its size alone; a write past the end moves the end.
    m_Size = std::max(m_Size, end);
    return written;
}

bool MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    ScopedMutexLock lock(m_Mutex);
    // Rounds up without adding to `size`, which could overflow. With 4096-byte blocks, 5000 bytes
    // need 2 slots and 4096 need 1.
    uint64_t blocks = size / m_BlockSize + (size % m_BlockSize != 0 ? 1 : 0);
    if (blocks > std::numeric_limits<uint32_t>::max())
    {
        return false;
    }
    // Growing adds null slots, so enlarging a file allocates no blocks. Shrinking frees those past
    // the new end.
    ResizeSlots(static_cast<uint32_t>(blocks));
    if (size < m_Size && size % m_BlockSize != 0 && m_Blocks[blocks - 1] != nullptr)
    {
        // Bytes cut off in the last kept block must read as zero if the file grows again.
        uint64_t keep = size % m_BlockSize;
        // Cutting to 5000 bytes with 4096-byte blocks keeps 904 bytes of block 1 and clears the
        // other 3192.
        std::memset(m_Blocks[blocks - 1] + keep, 0, m_BlockSize - keep);
    }
    m_Size = size;
    return true;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Size;
}

size_t MultiBlocksMemoryFileData::SlotCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Blocks.size();
}

// False both for a slot past the table and for one whose block was never allocated.
bool MultiBlocksMemoryFileData::HasBlock(size_t slot)
{
    ScopedMutexLock lock(m_Mutex);
    return slot < m_Blocks.size() && m_Blocks[slot] != nullptr;
}

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelIdentifier label, void* memory, uint64_t length,
                                                     bool takeOwnership)
    : MemoryFileData(label)
    , m_Bytes(label)
{
    if (memory != nullptr && length != 0)
    {
        uint8_t* bytes = static_cast<uint8_t*>(memory);
        // The array works on the caller's bytes in place. Without takeOwnership the caller must
        // keep that memory alive as long as this object uses it.
        m_Bytes.assign_external(bytes, bytes + length);
        if (takeOwnership)
        {
            m_Bytes.set_owns_data(true);
        }
    }
    else if (length != 0)
    {
        // A length without memory is a capacity hint; the file still starts empty.
        m_Bytes.reserve(length);
    }
}

// The view points into the array itself. The mutex stays held so that no other thread can resize
// the array and move the bytes meanwhile.
bool SingleBlockMemoryFileData::Lock(void** view)
{
    m_Mutex.Lock();
    *view = m_Bytes.empty() ? nullptr : m_Bytes.data();
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t count, void* destination)
{
    ScopedMutexLock lock(m_Mutex);
    if (position >= m_Bytes.size())
    {
        return 0;
    }
    count = std::min<uint64_t>(count, m_Bytes.size() - position);
    std::memcpy(destination, m_Bytes.data() + position, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t count, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    // Memory owned by someone else cannot be regrown, so the write is clipped to its capacity:
    // with 100 bytes, writing 20 at 90 stores 10 and returns 10.
    if (!m_Bytes.owns_data())
    {
        if (position >= m_Bytes.capacity())
        {
            return 0;
        }
        count = std::min<uint64_t>(count, m_Bytes.capacity() - position);
    }
    if (count == 0 || position > std::numeric_limits<uint64_t>::max() - count)
    {
        return 0;
    }
    uint64_t end = position + count;
    if (end > m_Bytes.size())
    {
        if (end > m_Bytes.capacity())
        {
            // At least doubling the capacity keeps a run of small appends from reallocating each
            // time.
            m_Bytes.reserve(std::max<uint64_t>(2 * m_Bytes.capacity(), end));
        }
        // Bytes between the old end and the write read as zero.
        m_Bytes.resize_initialized(end, 0);
    }
    std::memcpy(m_Bytes.data() + position, source, count);
    return count;
}

bool SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    ScopedMutexLock lock(m_Mutex);
    if (size > m_Bytes.capacity())
    {
        m_Bytes.reserve(size);
    }
    // Bytes added by growing are zero.
    m_Bytes.resize_initialized(size, 0);
    return true;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Bytes.size();
}
