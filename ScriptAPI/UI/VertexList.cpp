/*
 * Grows a managed vertex list in bulk: AppendVertices reserves room through AppendVertexSpace,
 * which enlarges the array through EnsureVertexCapacity, and then copies into it. Growth replaces
 * the array, so a pointer into the old one no longer reaches the list's storage.
 */
#include "ScriptAPI/UI/VertexList.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

#include <algorithm>
#include <cstdint>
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
    // On a failed allocation the list stays as it was; callers learn of it by reading the capacity
    // again.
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

UIVertex* AppendVertexSpace(Managed::List<UIVertex>* list, int32_t count)
{
    // Summed in 64 bits, so a total past INT32_MAX is seen instead of wrapping.
    const int64_t needed = int64_t(list->m_Size) + count;
    if (needed > INT32_MAX)
    {
        return nullptr;
    }
    const int32_t capacity = VertexCapacity(list);
    if (capacity < needed)
    {
        // With capacity 4 and 4 vertices held, adding 1 grows to 8, while adding 10 grows to 14.
        const int64_t grown = std::max<int64_t>(needed, int64_t(capacity) * 2);
        EnsureVertexCapacity(list, int32_t(std::min<int64_t>(grown, INT32_MAX)));
        if (VertexCapacity(list) < needed)
        {
            return nullptr;
        }
    }
    UIVertex* space = static_cast<UIVertex*>(list->m_Items->Data()) + list->m_Size;
    // The size already counts the new vertices, so the caller must write them before the list is
    // read.
    list->m_Size += count;
    ++list->m_Version;
    return space;
}

bool AppendVertices(Managed::List<UIVertex>* list, const UIVertex* vertices, int32_t count)
{
    UIVertex* space = AppendVertexSpace(list, count);
    if (space == nullptr)
    {
        return false;
    }
    std::memcpy(space, vertices, size_t(count) * sizeof(UIVertex));
    return true;
}
} // namespace VorlaEngine::UI::Detail
