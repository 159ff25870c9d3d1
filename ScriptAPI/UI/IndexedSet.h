#pragma once

#include "Platform/Managed/Collections.h"
#include "ScriptAPI/UI/UIImage.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// VorlaEngine.UI.Collections.IndexedSet`1: a list whose items are also a set. Each item is held once
// and mapped to its index, so adding, removing and membership are constant-time; removal moves the
// last item into the gap, so the order is not kept. Walk it by index: it cannot be enumerated.
// Items hash and compare as the runtime's dictionary keys do (identity for objects).
namespace VorlaEngine::UI::Collections
{
namespace Detail
{
Managed::Class*& IndexedSetDefinition();
[[noreturn]] void RaiseInsertNotSupported();
[[noreturn]] void RaiseNullItem();
[[noreturn]] void RaiseEnumeratorNotImplemented();
} // namespace Detail

template <class T>
class IndexedSet : public Managed::Object
{
public:
    using Predicate = bool (*)(T item);
    // Negative puts x first.
    using Comparison = int32_t (*)(T x, T y);

    Managed::List<T>* m_List;
    Managed::Dictionary<T, int32_t>* m_Dictionary;

    static IndexedSet* New();

    // A null item raises System.ArgumentNullException, as a dictionary key would.
    void Add(T item)
    {
        if constexpr (std::is_pointer_v<T>)
        {
            if (item == nullptr)
            {
                Detail::RaiseNullItem();
            }
        }
        if (m_Dictionary->Find(item) != nullptr)
        {
            return;
        }
        m_List->Add(item);
        m_Dictionary->Add(item, m_List->Count() - 1);
    }

    bool Remove(T item)
    {
        const int32_t* index = m_Dictionary->Find(item);
        if (index == nullptr)
        {
            return false;
        }
        RemoveAt(*index);
        return true;
    }

    void RemoveAt(int32_t index)
    {
        T item = (*m_List)[index];
        m_Dictionary->Remove(item);
        const int32_t last = m_List->Count() - 1;
        if (index != last)
        {
            T moved = (*m_List)[last];
            (*m_List)[index] = moved;
            m_Dictionary->Set(moved, index);
        }
        m_List->RemoveAt(last);
    }

    T get_Item(int32_t index) { return (*m_List)[index]; }

    void set_Item(int32_t index, T value)
    {
        m_Dictionary->Remove((*m_List)[index]);
        (*m_List)[index] = value;
        m_Dictionary->Set(value, index);
    }

    T operator[](int32_t index) { return get_Item(index); }

    int32_t get_Count() const { return m_List->Count(); }

    int32_t Count() const { return get_Count(); }

    bool get_IsReadOnly() const { return false; }

    bool Contains(T item) { return m_Dictionary->Find(item) != nullptr; }

    int32_t IndexOf(T item)
    {
        const int32_t* index = m_Dictionary->Find(item);
        return index != nullptr ? *index : -1;
    }

    void CopyTo(Managed::ArrayOf<T>* array, int32_t arrayIndex)
    {
        for (int32_t i = 0; i < m_List->Count(); ++i)
        {
            (*array)[arrayIndex + i] = (*m_List)[i];
        }
    }

    // The dictionary holds exactly the list's items, so removing those keeps its storage for reuse.
    void Clear()
    {
        for (int32_t i = 0; i < m_List->Count(); ++i)
        {
            m_Dictionary->Remove((*m_List)[i]);
        }
        m_List->Clear();
    }

    [[noreturn]] void Insert(int32_t, T) { Detail::RaiseInsertNotSupported(); }

    [[noreturn]] void GetEnumerator() { Detail::RaiseEnumeratorNotImplemented(); }

    // A match removes the item, so the former last item, now in its slot, is tested next.
    void RemoveAll(Predicate match)
    {
        int32_t i = 0;
        while (i < m_List->Count())
        {
            if (match((*m_List)[i]))
            {
                RemoveAt(i);
            }
            else
            {
                ++i;
            }
        }
    }

    void Sort(Comparison sortLayoutFunction)
    {
        // An empty list may have no item array yet.
        if (m_List->Count() == 0)
        {
            return;
        }
        T* items = &(*m_List)[0];
        std::stable_sort(items, items + m_List->Count(),
                         [sortLayoutFunction](T x, T y) { return sortLayoutFunction(x, y) < 0; });
        for (int32_t i = 0; i < m_List->Count(); ++i)
        {
            m_Dictionary->Set((*m_List)[i], i);
        }
    }
};
} // namespace VorlaEngine::UI::Collections

namespace Managed
{
template <class T>
struct TypeSlotOf<VorlaEngine::UI::Collections::IndexedSet<T>>
{
    static Class* const* Get()
    {
        static Class* const* const slot =
            Detail::DeferredGenericSlot(&VorlaEngine::UI::Collections::Detail::IndexedSetDefinition(), {TypeSlot<T>()});
        return slot;
    }
};
} // namespace Managed

namespace VorlaEngine::UI::Collections
{
template <class T>
IndexedSet<T>* IndexedSet<T>::New()
{
    auto* set = reinterpret_cast<IndexedSet*>(Managed::NewObject(Managed::ClassOf<IndexedSet>()));
    set->m_List = Managed::NewList<T>();
    set->m_Dictionary = Managed::NewDictionary<T, int32_t>();
    return set;
}
} // namespace VorlaEngine::UI::Collections
