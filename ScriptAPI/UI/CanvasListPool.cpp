/*
 * Lends out canvas lists from one shared pool, which the first Get or Release creates.
 */
#include "ScriptAPI/UI/CanvasListPool.h"

#include "ScriptAPI/Engine/Canvas.h"

namespace VorlaEngine::UI
{
ObjectPool<CanvasListPool::ListType>* CanvasListPool::s_CanvasListPool = nullptr;

namespace
{
// Given to the pool as a callback, so canvases from one use of a list do not turn up in the next.
void ClearList(CanvasListPool::ListType* list)
{
    list->Clear();
}

ObjectPool<CanvasListPool::ListType>* Pool()
{
    if (CanvasListPool::s_CanvasListPool == nullptr)
    {
        CanvasListPool::s_CanvasListPool = ObjectPool<CanvasListPool::ListType>::New(nullptr, &ClearList);
    }
    return CanvasListPool::s_CanvasListPool;
}
} // namespace

CanvasListPool::ListType* CanvasListPool::Get()
{
    return Pool()->Get();
}

void CanvasListPool::Release(ListType* toRelease)
{
    Pool()->Release(toRelease);
}
} // namespace VorlaEngine::UI
