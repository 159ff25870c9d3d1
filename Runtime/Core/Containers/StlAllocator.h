#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <new>
#include <vector>

// Standard-library allocator over the memory manager. The label and alignment are part of the
// type, so every container of one type allocates and frees under the same label. It also carries
// the old-style members (pointer types, `max_size`, `!=`) that sparsehash's tables expect.
template <class T, MemLabelIdentifier Label, size_t Alignment = 16>
class stl_allocator
{
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = ptrdiff_t;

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

    size_type max_size() const noexcept { return static_cast<size_t>(-1) / sizeof(T); }

    template <class U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept
    {
        return true;
    }

    template <class U>
    bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept
    {
        return false;
    }
};

// A standard vector whose storage lives under one memory label, alignment 16.
template <class T, MemLabelIdentifier Label>
using LabelledStlVector = std::vector<T, stl_allocator<T, Label, 16>>;
