/*
 * Routes each allocation call to the installed hook or, where that hook is null, to the engine's
 * memory manager. The five hooks are process-wide globals that setNavAllocationHooks replaces
 * together and that are read again on every call. Each slot falls back on its own, so an
 * allocating hook needs its matching free hook installed as well.
 */
#include "Runtime/Navigation/Mesh/NavAllocation.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace VorlaNav
{
namespace
{
void* DefaultAlloc(size_t size)
{
    // Asking for 1 byte in place of 0 leaves null free to mean failure alone.
    return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                                       __LINE__);
}

void DefaultFree(void* ptr)
{
    MemFreeLabelled(ptr, kMemAI);
}

void* DefaultAllocTemp(size_t size)
{
    return MemAllocLabelledWithOptions(size != 0 ? size : 1, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory,
                                       "", __LINE__);
}

void DefaultFreeTemp(void* ptr)
{
    MemFreeLabelled(ptr, kMemTempAlloc);
}

void* DefaultRealloc(void* ptr, size_t size)
{
    // The block must carry the kMemAI label, as those of DefaultAlloc do; blocks from
    // DefaultAllocTemp carry another.
    return MemReallocLabelled(ptr, size != 0 ? size : 1, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, "",
                              __LINE__);
}

NavAllocFunc g_Alloc = nullptr;
NavFreeFunc g_Free = nullptr;
NavAllocFunc g_AllocTemp = nullptr;
NavFreeFunc g_FreeTemp = nullptr;
NavReallocFunc g_Realloc = nullptr;
} // namespace

void setNavAllocationHooks(NavAllocFunc alloc, NavFreeFunc free, NavAllocFunc allocTemp, NavFreeFunc freeTemp,
                           NavReallocFunc realloc)
{
    g_Alloc = alloc;
    g_Free = free;
    g_AllocTemp = allocTemp;
    g_FreeTemp = freeTemp;
    g_Realloc = realloc;
}

void* navAlloc(size_t size)
{
    return g_Alloc != nullptr ? g_Alloc(size) : DefaultAlloc(size);
}

void* navRealloc(void* ptr, size_t size)
{
    return g_Realloc != nullptr ? g_Realloc(ptr, size) : DefaultRealloc(ptr, size);
}

void navFree(void* ptr)
{
    // Null ends here, so a free hook need not handle it.
    if (ptr == nullptr)
    {
        return;
    }
    if (g_Free != nullptr)
    {
        g_Free(ptr);
    }
    else
    {
        DefaultFree(ptr);
    }
}

void* navAllocTemp(size_t size)
{
    return g_AllocTemp != nullptr ? g_AllocTemp(size) : DefaultAllocTemp(size);
}

void navFreeTemp(void* ptr)
{
    if (ptr == nullptr)
    {
        return;
    }
    if (g_FreeTemp != nullptr)
    {
        g_FreeTemp(ptr);
    }
    else
    {
        DefaultFreeTemp(ptr);
    }
}
} // namespace VorlaNav
