#pragma once

#include "Platform/Managed/ClassBuilder.h"

// System.Collections.Generic.List`1 and Dictionary`2. Their objects are managed; the typed views
// below let C++ code use them directly. Keys hash by content for strings and value types and by
// identity for other objects.
namespace Managed
{
struct ListDefinitionTag
{
};

struct DictionaryDefinitionTag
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

template <class T>
struct List : ListObject
{
    int32_t Count() const { return m_Size; }

    T& operator[](int32_t index) { return ArrayAt<T>(m_Items, index); }

    bool Add(const T& value)
    {
        void* slot = ListAppend(this);
        if (slot)
        {
            *static_cast<T*>(slot) = value;
        }
        return slot != nullptr;
    }

    void Clear() { ListClear(this); }

    void RemoveAt(int32_t index) { ListRemoveAt(this, index); }
};

template <class T>
struct TypeSlotOf<List<T>>
{
    static Class* const* Get()
    {
        static Class* const* const slot =
            Detail::DeferredGenericSlot(&ClassHolder<ListDefinitionTag>::klass, {TypeSlot<T>()});
        return slot;
    }
};

template <class T>
List<T>* NewList()
{
    return reinterpret_cast<List<T>*>(NewObject(ClassOf<List<T>>()));
}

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
int32_t DictionaryCount(const DictionaryObject* dictionary);

template <class K, class V>
struct Dictionary : DictionaryObject
{
    int32_t Count() const { return DictionaryCount(this); }

    bool Add(const K& key, const V& value) { return DictionaryInsert(this, &key, &value, false); }

    bool Set(const K& key, const V& value) { return DictionaryInsert(this, &key, &value, true); }

    bool Remove(const K& key) { return DictionaryRemove(this, &key); }

    V* Find(const K& key) { return static_cast<V*>(DictionaryFind(this, &key)); }
};

template <class K, class V>
struct TypeSlotOf<Dictionary<K, V>>
{
    static Class* const* Get()
    {
        static Class* const* const slot =
            Detail::DeferredGenericSlot(&ClassHolder<DictionaryDefinitionTag>::klass, {TypeSlot<K>(), TypeSlot<V>()});
        return slot;
    }
};

template <class K, class V>
Dictionary<K, V>* NewDictionary()
{
    return reinterpret_cast<Dictionary<K, V>*>(NewObject(ClassOf<Dictionary<K, V>>()));
}
} // namespace Managed
