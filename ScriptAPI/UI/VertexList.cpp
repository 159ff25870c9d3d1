#include "ScriptAPI/UI/VertexList.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

#include <cstring>

namespace VorlaEngine::UI::Detail
{
int32_t VertexCapacity(const Managed::List<UIVertex>* list)
{
    return list->m_Items != nullptr ? Managed::GetArrayLength(list->m_Items) : 0;
}

void EnsureVertexCapacity(Managed::List<UIVertex>* list, int32_t capacity)
{
    if (VertexCapacity(list) >= capacity)
    {
        return;
    }
    Managed::Array* items = Managed::NewArray(Managed::ClassOf<UIVertex>(), capacity);
    if (items == nullptr)
    {
        return;
    }
    if (list->m_Size > 0)
    {
        std::memcpy(items->Data(), list->m_Items->Data(), size_t(list->m_Size) * sizeof(UIVertex));
    }
    list->m_Items = items;
}
} // namespace VorlaEngine::UI::Detail
