#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/UI/ObjectPool.h"

// Pooled lists of components: Get, fill, read and Release within one call; a list is never kept.
// A released list comes back empty.
namespace VorlaEngine
{
class Component;
}

namespace VorlaEngine::UI
{
struct ComponentListPool
{
    using ListType = Managed::List<Component*>;

    // Made on first use; it lives for the process.
    static ObjectPool<ListType>* s_ComponentListPool;

    static ListType* Get();
    static void Release(ListType* toRelease);
};
} // namespace VorlaEngine::UI
