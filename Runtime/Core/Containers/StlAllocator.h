#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <new>
#include <vector>

// Standard-library allocator over the memory manager. The label and alignment are part of the
// type, so every container of one type allocates and frees under the same label.
template <class T, MemLabelIdentifier Label, size_t Alignment = 16>
class stl_allocator
{
public:
    using value_type = T;

    template <class U>
    struct rebind
    {
        using other = stl_allocator<U, Label, Alignment>;
    };

    stl_allocator() noexcept = default;

    template <class U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > static_cast<size_t>(-1) / sizeof(T))
        {
            throw std::bad_alloc();
        }
        void* ptr = MemAllocLabelled(count * sizeof(T), Label, Alignment, "", __LINE__);
        if (ptr == nullptr)
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(ptr);
    }

    void deallocate(T* ptr, size_t) noexcept { MemFreeLabelled(ptr, Label); }

    template <class U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept
    {
        return true;
    }
};

// A standard vector whose storage lives under one memory label, alignment 16.
template <class T, MemLabelIdentifier Label>
using LabelledStlVector = std::vector<T, stl_allocator<T, Label, 16>>;
