#include "ScriptAPI/UI/ComponentListPool.h"

#include "ScriptAPI/Engine/Component.h"

namespace VorlaEngine::UI
{
ObjectPool<ComponentListPool::ListType>* ComponentListPool::s_ComponentListPool = nullptr;

namespace
{
void ClearList(ComponentListPool::ListType* list)
{
    list->Clear();
}

ObjectPool<ComponentListPool::ListType>* Pool()
{
    if (ComponentListPool::s_ComponentListPool == nullptr)
    {
        ComponentListPool::s_ComponentListPool = ObjectPool<ComponentListPool::ListType>::New(nullptr, &ClearList);
    }
    return ComponentListPool::s_ComponentListPool;
}
} // namespace

ComponentListPool::ListType* ComponentListPool::Get()
{
    return Pool()->Get();
}

void ComponentListPool::Release(ListType* toRelease)
{
    Pool()->Release(toRelease);
}
} // namespace VorlaEngine::UI
