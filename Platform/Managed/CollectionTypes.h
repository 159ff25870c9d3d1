#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstring>

// System.Collections.Generic.List`1 and Dictionary`2 as C++ sees them: light typed views for script
// class declarations. Registering or creating them needs Collections.h. Dictionary keys hash by
// content for strings and value types and by identity for other objects.
namespace Managed
{
struct ListDefinitionTag
{
};

struct DictionaryDefinitionTag
{
};

struct StackDefinitionTag
{
};

struct QueueDefinitionTag
{
};

// The list's item array is its second declared field (after the static "DefaultCapacity"), and the
// element count follows it.
struct ListObject : Object
{
    Array* m_Items;
    int32_t m_Size;
    int32_t m_Version;
};

static_assert(sizeof(ListObject) == 32);

// Grows the item array as needed and returns the address of the new last element; null when the
// heap is exhausted.
void* ListAppend(ListObject* list);
void ListClear(ListObject* list);
void ListRemoveAt(ListObject* list, int32_t index);

// The same operations for a typed view, whose element size is known here: a list with room, a clear
// and a removal need no look-up of the element class, which the toolkit's pooled lists felt.
namespace Detail
{
template <size_t Size>
void* ListAppendOf(ListObject* list)
{
    if (list->m_Items != nullptr && list->m_Size < list->m_Items->m_Length) [[likely]]
    {
        ++list->m_Version;
        return static_cast<char*>(list->m_Items->Data()) + static_cast<size_t>(list->m_Size++) * Size;
    }
    return ListAppend(list);
}

template <size_t Size>
void ListClearOf(ListObject* list)
{
    if (list->m_Items != nullptr)
    {
        // Cleared slots drop their references.
        std::memset(list->m_Items->Data(), 0, static_cast<size_t>(list->m_Size) * Size);
    }
    list->m_Size = 0;
    ++list->m_Version;
}

template <size_t Size>
void ListRemoveAtOf(ListObject* list, int32_t index)
{
    if (index < 0 || index >= list->m_Size)
    {
        return;
    }
    char* data = static_cast<char*>(list->m_Items->Data());
    std::memmove(data + static_cast<size_t>(index) * Size, data + static_cast<size_t>(index + 1) * Size,
                 static_cast<size_t>(list->m_Size - index - 1) * Size);
    --list->m_Size;
    std::memset(data + static_cast<size_t>(list->m_Size) * Size, 0, Size);
    ++list->m_Version;
}
} // namespace Detail

template <class T>
struct List : ListObject
{
    int32_t Count() const { return m_Size; }

    T& operator[](int32_t index) { return static_cast<T*>(m_Items->Data())[index]; }

    bool Add(const T& value)
    {
        void* slot = Detail::ListAppendOf<sizeof(T)>(this);
        if (slot)
        {
            *static_cast<T*>(slot) = value;
        }
        return slot != nullptr;
    }

    void Clear() { Detail::ListClearOf<sizeof(T)>(this); }

    void RemoveAt(int32_t index) { Detail::ListRemoveAtOf<sizeof(T)>(this, index); }
};

template <class T>
struct TypeSlotOf<List<T>>;

// System.Collections.Generic.Stack`1: the list's layout, the top item last.
template <class T>
struct Stack : ListObject
{
    int32_t Count() const { return m_Size; }

    bool Push(const T& value)
    {
        void* slot = Detail::ListAppendOf<sizeof(T)>(this);
        if (slot)
        {
            *static_cast<T*>(slot) = value;
        }
        return slot != nullptr;
    }

    // The caller checks Count first.
    T Pop()
    {
        T value = static_cast<T*>(m_Items->Data())[m_Size - 1];
        Detail::ListRemoveAtOf<sizeof(T)>(this, m_Size - 1);
        return value;
    }
};

template <class T>
struct TypeSlotOf<Stack<T>>;

// System.Collections.Generic.Queue`1: the list's layout, the head first.
template <class T>
struct Queue : ListObject
{
    int32_t Count() const { return m_Size; }

    bool Enqueue(const T& value)
    {
        void* slot = Detail::ListAppendOf<sizeof(T)>(this);
        if (slot)
        {
            *static_cast<T*>(slot) = value;
        }
        return slot != nullptr;
    }

    // The caller checks Count first.
    T Dequeue()
    {
        T value = static_cast<T*>(m_Items->Data())[0];
        Detail::ListRemoveAtOf<sizeof(T)>(this, 0);
        return value;
    }
};

template <class T>
struct TypeSlotOf<Queue<T>>;

// System.Collections.Stack, a stack of objects with the same layout.
struct ObjectStack : ListObject
{
};

struct DictionaryObject : Object
{
    Array* m_Buckets;
    Array* m_Hashes;
    Array* m_Next;
    Array* m_Keys;
    Array* m_Values;
    int32_t m_Count;
    int32_t m_FreeList;
    int32_t m_FreeCount;
    int32_t m_Version;
};

// Keys and values are passed by the address of their storage (for references: of the pointer).
// Insert with `replace` false refuses an existing key and returns false.
bool DictionaryInsert(DictionaryObject* dictionary, const void* key, const void* value, bool replace);
void* DictionaryFind(DictionaryObject* dictionary, const void* key);
bool DictionaryRemove(DictionaryObject* dictionary, const void* key);
void DictionaryClear(DictionaryObject* dictionary);
int32_t DictionaryCount(const DictionaryObject* dictionary);
// The entries in the enumerator's order: from `position` 0 on, each call gives the next live entry's
// key and value storage and advances `position`; false after the last.
bool DictionaryNext(DictionaryObject* dictionary, int32_t& position, void*& key, void*& value);

template <class K, class V>
struct Dictionary : DictionaryObject
{
    int32_t Count() const { return DictionaryCount(this); }

    bool Add(const K& key, const V& value) { return DictionaryInsert(this, &key, &value, false); }

    bool Set(const K& key, const V& value) { return DictionaryInsert(this, &key, &value, true); }

    bool Remove(const K& key) { return DictionaryRemove(this, &key); }

    void Clear() { DictionaryClear(this); }

    V* Find(const K& key) { return static_cast<V*>(DictionaryFind(this, &key)); }

    // Calls `visit(key, value)` for each entry in the enumerator's order.
    template <class Visit>
    void ForEach(Visit visit)
    {
        int32_t position = 0;
        void* key = nullptr;
        void* value = nullptr;
        while (DictionaryNext(this, position, key, value))
        {
            visit(*static_cast<K*>(key), *static_cast<V*>(value));
        }
    }
};

template <class K, class V>
struct TypeSlotOf<Dictionary<K, V>>;
} // namespace Managed
