#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Serialize/PPtr.h"

#include <type_traits>

VORLA_PPTR_TYPE_STRING(Vorla::GameObject, "GameObject")
VORLA_PPTR_TYPE_STRING(Vorla::Component, "Component")

// The type tree's root is a "Base" node named after the instance's class, as stored files hold it, and
// the checked read enters that root before the fields.
#define VORLA_IMPLEMENT_OBJECT_TRANSFERS(Class) VORLA_IMPLEMENT_TRANSFERS_UNDER(Class, GetClassName())

// True under the cloning flag: the references that tie an object to its hierarchy are left out.
template <class TransferT>
bool SkipsHierarchyReferences(const TransferT& transfer)
{
    return (transfer.GetFlags() & kSkipComponentGameObject) != 0;
}

// The object of a reference just read, when it is a T; none otherwise.
template <class T>
T* ResolveReferenceForRead(InstanceID id, bool threadSafe)
{
    return dynamic_cast<T*>(ResolveInstanceIDForRead(id, threadSafe));
}

// After a reference was read or remapped: resolves it into the direct pointer. Other kinds leave
// the pointer alone.
template <class T, class TransferT>
void StoreResolvedReference(TransferT& transfer, T*& pointer, InstanceID id)
{
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        bool threadSafe = (transfer.GetFlags() & kReadWriteFromSerializedFile) != 0 &&
                          (transfer.GetFlags() & kLoadedFromSerializedFile) != 0;
        pointer = ResolveReferenceForRead<T>(id, threadSafe);
    }
    else if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        if (transfer.IsWriteBack())
        {
            pointer = ResolveReferenceForRead<T>(id, false);
        }
    }
}

// A direct object pointer transferred as a reference field ("PPtr<" class ">").
template <class T, class TransferT>
void TransferDirectObjectReference(TransferT& transfer, T*& pointer, const char* name, int32_t metaFlags)
{
    PPtr<T> reference(pointer != nullptr ? pointer->GetInstanceID() : 0);
    transfer.Transfer(reference, name, metaFlags);
    StoreResolvedReference(transfer, pointer, reference.GetInstanceID());
}

// An array of direct pointers transferred as a "vector" of references.
template <class T, class TransferT>
void TransferDirectObjectReferenceArray(TransferT& transfer, dynamic_array<T*>& pointers, const char* name,
                                        int32_t metaFlags)
{
    dynamic_array<PPtr<T>> references(kMemTempAlloc);
    references.reserve(pointers.size());
    for (T* pointer : pointers)
    {
        references.push_back(PPtr<T>(pointer != nullptr ? pointer->GetInstanceID() : 0));
    }
    transfer.Transfer(references, name, metaFlags);
    if constexpr (kIsReadingTransfer<TransferT> || std::is_same_v<TransferT, RemapTransfer>)
    {
        pointers.resize_initialized(references.size(), nullptr);
        for (size_t i = 0; i < references.size(); ++i)
        {
            StoreResolvedReference(transfer, pointers[i], references[i].GetInstanceID());
        }
    }
}

// The record of `Behaviour`, after its component part: the enabled byte, then alignment.
template <class TransferT>
void TransferBehaviourFields(TransferT& transfer, uint8_t& enabled)
{
    transfer.Transfer(enabled, "m_Enabled", 0x101);
    transfer.Align();
}
