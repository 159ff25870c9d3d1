/*
 * Builds one global cache and tears it down through registered init callbacks, and gives other
 * code the pointer.
 */
#include "Runtime/Animation/TypeTreeCache.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/TypeTree.h"

#include <new>

namespace
{
TypeTreeCache* g_TypeTreeCache = nullptr;

void CreateTypeTreeCache()
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemAnimation, sizeof(TypeTreeCache), alignof(TypeTreeCache));
    g_TypeTreeCache = new (memory) TypeTreeCache();
}

void DestroyTypeTreeCache()
{
    if (g_TypeTreeCache == nullptr)
    {
        return;
    }
    // Placement new made the cache, so the destructor must be called by hand, before the memory is
    // freed under the same label.
    g_TypeTreeCache->~TypeTreeCache();
    VORLA_FREE(kMemAnimation, g_TypeTreeCache);
    g_TypeTreeCache = nullptr;
}

const RegisterInitCallbacksOnLoad g_TypeTreeCacheCallbacks(&CreateTypeTreeCache, &DestroyTypeTreeCache, 0);
} // namespace

TypeTreeCache::~TypeTreeCache()
{
    for (auto& [classID, tree] : m_Trees)
    {
        // An entry still null is fine here, as delete ignores null.
        delete tree;
    }
}

TypeTreeCache* GetTypeTreeCache()
{
    return g_TypeTreeCache;
}
