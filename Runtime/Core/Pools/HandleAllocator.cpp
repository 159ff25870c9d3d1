/*
 * Hands out indices from one growing array that also holds its own free list. The low 24 bits of
 * an entry are its own index while allocated and the next free index otherwise; the high 8 bits
 * keep the generation through a free. m_FreeHead starts the list, and a head equal to the array
 * size means that a new entry must be appended.
 */
#include "Runtime/Core/Pools/HandleAllocator.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>

namespace
{
constexpr uint32_t kReservedEntry = 0x00FFFFFFu;
// Too wide for a link masked to 24 bits, so no entry can lead to it.
constexpr uint32_t kNoFreeList = 0xFFFFFFFFu;
} // namespace

HandleAllocator::HandleAllocator(MemLabelIdentifier label)
    : m_Entries(label)
    , m_FreeHead(1)
{
    // Fills slot 0, so the size matches the initial head of 1 and the first allocation appends.
    m_Entries.push_back(kReservedEntry);
}

// An allocated entry holds its own index; a free one holds the next free index, never its own.
bool HandleAllocator::IsAllocatedIndex(uint32_t index) const
{
    return index != 0 && index < m_Entries.size() && (m_Entries[index] & kIndexMask) == index;
}

uint32_t HandleAllocator::Allocate()
{
    const uint32_t index = m_FreeHead;
    if (index == kNoFreeList || index > m_Entries.size() || index >= kIndexMask)
    {
        ErrorString(index == kNoFreeList ? "HandleAllocator: allocation after Clear"
                                         : "HandleAllocator: all handle indices are in use");
        return 0;
    }
    if (index == m_Entries.size())
    {
        // The new entry has generation 0 and links to the next unused index. Index 1 stores 2, so
        // the head moves to 2 and the handle becomes 0x01000001.
        m_Entries.push_back(index + 1);
    }
    const uint32_t entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    const uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFF;
    const uint32_t handle = index | (generation << kGenerationShift);
    m_Entries[index] = handle;
    return handle;
}

void HandleAllocator::PushFree(uint32_t index)
{
    // The old generation has to stay, or the next Allocate could repeat a handle already given
    // out.
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | (m_FreeHead & kIndexMask);
    m_FreeHead = index;
}

bool HandleAllocator::Free(uint32_t handle)
{
    // Freeing the head twice would link the entry to itself, which reads as allocated.
    if (!IsValid(handle))
    {
        char message[96];
        snprintf(message, sizeof(message), "HandleAllocator: freeing handle 0x%08X that is not allocated", handle);
        ErrorString(message);
        return false;
    }
    PushFree(handle & kIndexMask);
    return true;
}

bool HandleAllocator::FreeIndex(uint32_t index)
{
    // An index carries no generation, so this frees whichever handle holds it now.
    if (!IsAllocatedIndex(index))
    {
        char message[96];
        snprintf(message, sizeof(message), "HandleAllocator: freeing index %u that is not allocated", index);
        ErrorString(message);
        return false;
    }
    PushFree(index);
    return true;
}

bool HandleAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    // One comparison covers both index and generation.
    return index != 0 && index < m_Entries.size() && m_Entries[index] == handle;
}

void HandleAllocator::FreeAll()
{
    for (uint32_t index = 1; index < m_Entries.size(); ++index)
    {
        if (IsAllocatedIndex(index))
        {
            PushFree(index);
        }
    }
}

void HandleAllocator::Clear()
{
    m_Entries = dynamic_array<uint32_t>(m_Entries.get_label());
    m_FreeHead = kNoFreeList;
}
