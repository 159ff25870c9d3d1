#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/UI/ObjectPool.h"

// Pooled lists of canvases, used as ComponentListPool's lists are.
namespace VorlaEngine
{
class Canvas;
}

namespace VorlaEngine::UI
{
struct CanvasListPool
{
    using ListType = Managed::List<Canvas*>;

    static ObjectPool<ListType>* s_CanvasListPool;

    static ListType* Get();
    static void Release(ListType* toRelease);
};
} // namespace VorlaEngine::UI
