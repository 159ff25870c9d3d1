/*
 * Places blocks one after another in a single system block, each behind a header that links to the
 * block below it. m_Top points to the newest block's data and heads that chain, while m_End marks
 * where the next placement starts, so both must change together. Frees either pop the chain or set
 * a freed bit that a later pop acts on. Requests that do not fit go to the overflow allocator, and
 * their byte peak is what PerformMaintenance uses to enlarge the block once everything has been
 * returned.
 */
#include "Runtime/Core/Allocator/StackAllocator.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
// Requires a power of two: with 16, 20 becomes (20 + 15) & ~15 = 32, and 32 stays 32.
uintptr_t AlignUp(uintptr_t x, size_t align)
{
    return (x + align - 1) & ~static_cast<uintptr_t>(align - 1);
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name, BaseAllocator* overflow)
    : BaseAllocator(name)
    , m_Overflow(overflow)
{
    uint8_t* block = static_cast<uint8_t*>(LowLevelAllocator::Malloc(blockSize));
    // After a failed allocation the size is recorded as 0 and m_Block is null, which makes
    // Allocate send each request to the overflow.
    SetBlock(block, block != nullptr ? blockSize : 0);
}

// Leaves m_Top alone, so it may run only while the stack is empty; otherwise m_Top would still
// point into the previous block.
void StackAllocator::SetBlock(uint8_t* block, size_t size)
{
    m_Block = block;
    m_BlockSize = size;
    m_Limit = block + (size < kMaxUsedBlock ? size : kMaxUsedBlock);
    m_ReservedBytes.store(size, std::memory_order_relaxed);
    m_End = block;
    VORLA_POISON_MEMORY(block, size);
}

// Must follow a change of m_Top or of the top block's size, since both allocation paths start from
// m_End.
void StackAllocator::UpdateEnd()
{
    m_End = m_Top != nullptr ? m_Top + (ReadHeader(m_Top).sizeAndFreed >> 1) : m_Block;
}

StackAllocator::~StackAllocator()
{
    // The poison has to be lifted before the memory goes back, or its next user could trigger
    // false AddressSanitizer reports.
    VORLA_UNPOISON_MEMORY(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block);
}

// The default is looked up on each call rather than stored, and the result can be null, so callers
// check it.
BaseAllocator* StackAllocator::Overflow() const
{
    return m_Overflow != nullptr ? m_Overflow : GetMemoryManager().GetAllocator(kMemTempJobAlloc);
}

bool StackAllocator::InBlock(const void* ptr) const
{
    const uint8_t* p = static_cast<const uint8_t*>(ptr);
    return m_Block != nullptr && p >= m_Block && p < m_Block + m_BlockSize;
}

StackAllocator::Header StackAllocator::ReadHeader(const void* user) const
{
    const uint8_t* at = static_cast<const uint8_t*>(user) - kHeaderSize;
    Header header{};
    // A pointer into the first 16 bytes has no room for a header in front of it. The zeroed header
    // has no valid mark, so CheckLiveBlock refuses it.
    if (at < m_Block)
    {
        return header;
    }
    VORLA_UNPOISON_MEMORY(at, kHeaderSize);
    memcpy(&header, at, sizeof(header));
    VORLA_POISON_MEMORY(at, kHeaderSize);
    return header;
}

void StackAllocator::WriteHeader(void* user, const Header& header)
{
    // The header sits directly before the data whatever the alignment, so it can be found from the
    // pointer alone.
    uint8_t* at = static_cast<uint8_t*>(user) - kHeaderSize;
    VORLA_UNPOISON_MEMORY(at, kHeaderSize);
    memcpy(at, &header, sizeof(header));
    VORLA_POISON_MEMORY(at, kHeaderSize);
}

bool StackAllocator::CheckLiveBlock(const void* ptr, const Header& header, const char* operation) const
{
    const char* problem = nullptr;
    // The position is tested as well as the mark because a popped block keeps its old header, mark
    // included, until something overwrites it.
    if (m_Top == nullptr || static_cast<const uint8_t*>(ptr) > m_Top || header.mark != kBlockMark)
    {
        problem = "is not a live block";
    }
    else if ((header.sizeAndFreed & 1) != 0)
    {
        problem = "was already freed (double free)";
    }
    if (problem == nullptr)
    {
        return true;
    }
    char message[256];
    snprintf(message, sizeof(message), "%s: %s of %p refused: the pointer %s in stack allocator %s", m_Name, operation,
             ptr, problem, m_Name);
    ReportMessage(message, 0, "", __LINE__, kReportError, 0);
    return false;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    // With m_End at offset 100 of a 16-aligned block, alignment 16 and size 40, position is 112,
    // the header fills 112 to 127, the data starts at 128 and m_End becomes 168. With alignment 64
    // the header area grows to 64 and the header takes its last 16 bytes.
    uintptr_t position = AlignUp(reinterpret_cast<uintptr_t>(m_End), alignment);
    size_t headerArea = AlignUp(kHeaderSize, alignment);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Limit);
    // The size must stay below 2^31 because it is stored shifted left by one in 32 bits. Testing
    // position first keeps the unsigned subtraction from wrapping.
    if (m_Block != nullptr && size < (size_t(1) << 31) && position <= blockEnd &&
        blockEnd - position >= AlignUp(size + headerArea, alignment))
    {
        uint8_t* user = reinterpret_cast<uint8_t*>(position + headerArea);
        WriteHeader(user, Header{m_Top, static_cast<uint32_t>(size << 1), kBlockMark});
        VORLA_UNPOISON_MEMORY(user, size);
        m_Top = user;
        m_End = user + size;
        CountBlock(size);
        return user;
    }
    BaseAllocator* overflow = Overflow();
    if (overflow == nullptr)
    {
        return nullptr;
    }
    // Raises the alignment to at least 16 and keeps larger powers of two: 8 gives (7 | 15) + 1 =
    // 16, 64 stays 64.
    void* ptr = overflow->Allocate(size, ((alignment - 1) | 15) + 1);
    if (ptr != nullptr)
    {
        m_OverflowBytes += static_cast<int64_t>(overflow->GetPtrSize(ptr));
        if (m_OverflowBytes > m_PeakOverflowBytes)
        {
            m_PeakOverflowBytes = m_OverflowBytes;
        }
    }
    return ptr;
}

void StackAllocator::Release(uint8_t* user, size_t size)
{
    (void)user;
    (void)size;
    VORLA_POISON_MEMORY(user, size);
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
    {
        return true;
    }
    if (InBlock(ptr))
    {
        uint8_t* user = static_cast<uint8_t*>(ptr);
        Header header = ReadHeader(user);
        if (!CheckLiveBlock(ptr, header, "free"))
        {
            return true; // the memory is this stack's: refused, never passed on
        }
        size_t size = header.sizeAndFreed >> 1;
        // The statistics drop now even if the memory stays occupied under later blocks, so the pop
        // loop below must not count those blocks again.
        UncountBlock(size);
        Release(user, size);
        if (user != m_Top)
        {
            header.sizeAndFreed |= 1;
            WriteHeader(user, header);
        }
        else
        {
            // A popped block lies above the new top, which is what refuses a second free of it.
            // Pop the top, then every block below it that was already freed.
            m_Top = header.previousTop;
            // With A, B and C stacked, freeing B only marks it; freeing C then moves the top to B,
            // skips it as freed and stops at the live A.
            while (m_Top != nullptr)
            {
                Header below = ReadHeader(m_Top);
                if ((below.sizeAndFreed & 1) == 0)
                {
                    break;
                }
                m_Top = below.previousTop;
            }
            UpdateEnd();
        }
        return true;
    }
    BaseAllocator* overflow = Overflow();
    if (overflow == nullptr || !overflow->Contains(ptr))
    {
        return false;
    }
    // The size has to be read before the free, while the block still exists.
    size_t size = overflow->GetPtrSize(ptr);
    if (!overflow->TryDeallocate(ptr))
    {
        return false;
    }
    m_OverflowBytes -= static_cast<int64_t>(size);
    return true;
}

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
    {
        return Allocate(size, alignment);
    }
    if (InBlock(ptr))
    {
        uint8_t* user = static_cast<uint8_t*>(ptr);
        Header header = ReadHeader(user);
        if (!CheckLiveBlock(ptr, header, "reallocation"))
        {
            return nullptr;
        }
        size_t oldSize = header.sizeAndFreed >> 1;
        bool aligned = (reinterpret_cast<uintptr_t>(user) & (alignment - 1)) == 0;
        uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Limit);
        uintptr_t stackEnd = reinterpret_cast<uintptr_t>(m_Top) + (ReadHeader(m_Top).sizeAndFreed >> 1);
        size_t freeAfterEnd = blockEnd > stackEnd ? AlignUp(blockEnd - stackEnd, alignment) : 0;
        // Only the top block can grow in place; a lower one can only shrink. freeAfterEnd is
        // rounded up, so 20 free bytes count as 32 at alignment 16, and the separate test against
        // m_Limit keeps the top block inside.
        if ((user == m_Top || size <= oldSize) && aligned && size < oldSize + freeAfterEnd &&
            (user == m_Top ? user + size <= m_Limit : true) && size < (size_t(1) << 31))
        {
            header.sizeAndFreed = static_cast<uint32_t>(size << 1);
            WriteHeader(user, header);
            if (size < oldSize)
            {
                VORLA_POISON_MEMORY(user + size, oldSize - size);
            }
            VORLA_UNPOISON_MEMORY(user, size);
            UpdateEnd();
            RecountBlock(oldSize, size);
            return user;
        }
        // On failure the old block stays valid and unchanged. On success it is freed only after
        // the copy, and if the new block lies above it, its space stays occupied until that one is
        // popped.
        void* fresh = Allocate(size, alignment);
        if (fresh == nullptr)
        {
            return nullptr;
        }
        memcpy(fresh, user, oldSize < size ? oldSize : size);
        TryDeallocate(user);
        return fresh;
    }
    BaseAllocator* overflow = Overflow();
    if (overflow == nullptr || !overflow->Contains(ptr))
    {
        return nullptr;
    }
    size_t oldSize = overflow->GetPtrSize(ptr);
    void* fresh = overflow->Reallocate(ptr, size, ((alignment - 1) | 15) + 1);
    if (fresh != nullptr)
    {
        // Only the difference is added, and a failed reallocation leaves the counters untouched.
        m_OverflowBytes += static_cast<int64_t>(overflow->GetPtrSize(fresh)) - static_cast<int64_t>(oldSize);
        if (m_OverflowBytes > m_PeakOverflowBytes)
        {
            m_PeakOverflowBytes = m_OverflowBytes;
        }
    }
    return fresh;
}

bool StackAllocator::Contains(const void* ptr) const
{
    if (ptr != nullptr && ptr == m_Top)
    {
        return true;
    }
    // An empty stack owns no address in its block, though TryDeallocate still recognises such a
    // pointer and reports it.
    if (m_Top != nullptr && InBlock(ptr))
    {
        return true;
    }
    BaseAllocator* overflow = Overflow();
    return overflow != nullptr && overflow->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    if (InBlock(ptr))
    {
        return ReadHeader(ptr).sizeAndFreed >> 1;
    }
    BaseAllocator* overflow = Overflow();
    return overflow != nullptr ? overflow->GetPtrSize(ptr) : 0;
}

// Doubles up to 2 MiB, then adds 1 MiB at a time: 70000 gives 131072, and 3000000 gives 3145728.
size_t StackAllocator::GrownBlockSize(size_t required)
{
    size_t size = 1;
    while (size < required)
    {
        size = size <= 1048576 ? size * 2 : size + 1048576;
    }
    return size;
}

void StackAllocator::PerformMaintenance(bool)
{
    // Live blocks point into the memory about to be replaced, and outstanding overflow means the
    // peak may still rise, so both must be gone.
    if (m_Top != nullptr || m_OverflowBytes != 0 || m_PeakOverflowBytes <= 0)
    {
        return;
    }
    // A 65536-byte block with a peak overflow of 10000 needs 75536 and grows to 131072.
    size_t grown = GrownBlockSize(m_BlockSize + static_cast<size_t>(m_PeakOverflowBytes));
    uint8_t* block = static_cast<uint8_t*>(LowLevelAllocator::Malloc(grown));
    if (block == nullptr)
    {
        return; // keep the old block and try again next time
    }
    VORLA_UNPOISON_MEMORY(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block);
    SetBlock(block, grown);
    m_OverflowBytes = 0;
    // Clearing the peak means the block grows again only after a new overflow.
    m_PeakOverflowBytes = 0;
}

bool StackAllocator::Resize(size_t blockSize)
{
    if (m_Top != nullptr)
    {
        return false;
    }
    VORLA_UNPOISON_MEMORY(m_Block, m_BlockSize);
    uint8_t* block = static_cast<uint8_t*>(LowLevelAllocator::Realloc(m_Block, blockSize));
    if (block == nullptr)
    {
        // The old block is still in use after a failed Realloc, so its free space is poisoned
        // again.
        VORLA_POISON_MEMORY(m_Block, m_BlockSize);
        return false;
    }
    SetBlock(block, blockSize);
    return true;
}
