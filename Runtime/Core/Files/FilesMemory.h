#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <new>
#include <utility>

// Objects of the file-system layer allocated under an explicit memory label.
namespace FilesMemory
{
template <class T, class... Args>
T* New(MemLabelIdentifier label, Args&&... args)
{
    void* memory = MemAllocLabelled(sizeof(T), label, alignof(T) < 16 ? 16 : alignof(T), "", __LINE__);
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void Delete(MemLabelIdentifier label, T* object)
{
    if (object != nullptr)
    {
        object->~T();
        MemFreeLabelled(object, label);
    }
}
} // namespace FilesMemory
