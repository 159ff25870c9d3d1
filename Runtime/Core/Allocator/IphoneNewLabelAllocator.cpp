/*
 * Hands out C library blocks and keeps each block's address in an index guarded by a spin lock.
 * Allocate records a block before returning it, and frees, reallocations and size queries consult
 * the index first, so a foreign pointer is refused. Blocks are allocated and resized outside the
 * lock, so the order of index changes and system calls matters.
 */
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* ptr = nullptr;
    if (alignment > 8)
    {
        if (posix_memalign(&ptr, alignment, size) != 0)
        {
            return nullptr;
        }
    }
    else
    {
        ptr = malloc(size);
    }
    if (ptr == nullptr)
    {
        return nullptr;
    }
    bool recorded;
    {
        AllocatorLockScope<AllocatorSpinLock> lock(m_Lock);
        recorded = m_Index.Insert(ptr);
    }
    // An unrecorded block could never be freed here, since TryDeallocate refuses it, so it goes
    // back at once.
    if (!recorded)
    {
        free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
    {
        return Allocate(size, alignment);
    }
    if (!Contains(ptr))
    {
        return nullptr;
    }
    // realloc promises only the C library's default alignment, so a stricter request gets a new
    // aligned block and a copy.
    if (alignment > 8 && size != 0)
    {
        void* fresh = Allocate(size, alignment);
        if (fresh == nullptr)
        {
            return nullptr;
        }
        size_t oldSize = malloc_usable_size(ptr);
        memcpy(fresh, ptr, oldSize < size ? oldSize : size);
        Deallocate(ptr);
        return fresh;
    }
    {
        AllocatorLockScope<AllocatorSpinLock> lock(m_Lock);
        // Removed before realloc: once realloc gives up the old address, another thread may be
        // handed it and record it, and a later removal would erase that thread's entry.
        m_Index.Remove(ptr);
    }
    void* fresh = realloc(ptr, size);
    AllocatorLockScope<AllocatorSpinLock> lock(m_Lock);
    if (fresh == nullptr)
    {
        m_Index.Insert(ptr);
        return nullptr;
    }
    if (!m_Index.Insert(fresh))
    {
        free(fresh);
        return nullptr;
    }
    return fresh;
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
    {
        return true;
    }
    {
        AllocatorLockScope<AllocatorSpinLock> lock(m_Lock);
        if (!m_Index.Remove(ptr))
        {
            return false;
        }
    }
    free(ptr);
    return true;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    AllocatorLockScope<AllocatorSpinLock> lock(m_Lock);
    return m_Index.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return Contains(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
