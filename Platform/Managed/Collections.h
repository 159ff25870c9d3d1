/*
 * Ties collection view types such as List<T> to the class slots of their managed generic instances
 * and creates objects of them. Each TypeSlotOf specialisation combines the slot of the generic
 * definition with the slots of its type arguments. The matching New function goes through ClassOf
 * to the class and allocates from it.
 */
#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/CollectionTypes.h"

// The class records of List`1 and Dictionary`2 instances for the typed views, and their creation.
namespace Managed
{
template <class T>
struct TypeSlotOf<List<T>>
{
    static Class* const* Get()
    {
        // A function-local static: the slot is requested once per T, on the first call, and later
        // calls return the same pointer. The definition is passed by address, not by its current
        // class pointer.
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

template <class T>
struct TypeSlotOf<Stack<T>>
{
    static Class* const* Get()
    {
        static Class* const* const slot =
            Detail::DeferredGenericSlot(&ClassHolder<StackDefinitionTag>::klass, {TypeSlot<T>()});
        return slot;
    }
};

template <class T>
Stack<T>* NewStack()
{
    return reinterpret_cast<Stack<T>*>(NewObject(ClassOf<Stack<T>>()));
}

template <class T>
struct TypeSlotOf<Queue<T>>
{
    static Class* const* Get()
    {
        static Class* const* const slot =
            Detail::DeferredGenericSlot(&ClassHolder<QueueDefinitionTag>::klass, {TypeSlot<T>()});
        return slot;
    }
};

template <class T>
Queue<T>* NewQueue()
{
    return reinterpret_cast<Queue<T>*>(NewObject(ClassOf<Queue<T>>()));
}

template <class K, class V>
struct TypeSlotOf<Dictionary<K, V>>
{
    static Class* const* Get()
    {
        // Order matters: Dictionary<int32_t, float> passes the Int32 slot, then the Single slot.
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
