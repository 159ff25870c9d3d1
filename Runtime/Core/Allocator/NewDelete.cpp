// The global new and delete operators go through the memory manager under the "NewDelete" label.
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <new>

namespace
{
// The throwing forms report, then throw: returning null from them would be undefined behaviour.
void* ThrowingNew(size_t size, size_t alignment, const char* file)
{
    // C++ requires a zero-byte new to return a non-null pointer, so 0 is requested as 4 bytes.
    // This label matches neither inline path of MemAllocLabelled, so the request goes on to the
    // manager's Allocate.
    void* ptr = MemAllocLabelled(size == 0 ? 4 : size, kMemNewDelete, alignment, file, 0);
    if (ptr == nullptr)
    {
        throw std::bad_alloc();
    }
    return ptr;
}

// The callers are noexcept, so a null result is passed back as it is; an exception leaving them
// would end the program through std::terminate.
void* QuietNew(size_t size, size_t alignment)
{
    return MemAllocLabelledWithOptions(size, alignment, kMemNewDelete, 0, "Overloaded New", 0);
}
} // namespace

void* operator new(size_t size)
{
    return ThrowingNew(size, 16, "Overloaded New");
}

// Differs from the single-object form only in the text handed to the out-of-memory report.
void* operator new[](size_t size)
{
    return ThrowingNew(size, 16, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return QuietNew(size, 16);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return QuietNew(size, 16);
}

// The compiler picks the align_val_t forms for over-aligned types: a type declared alignas(64)
// arrives here with 64.
void* operator new(size_t size, std::align_val_t alignment)
{
    return ThrowingNew(size, static_cast<size_t>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return ThrowingNew(size, static_cast<size_t>(alignment), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return QuietNew(size, static_cast<size_t>(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return QuietNew(size, static_cast<size_t>(alignment));
}

// Each delete form must pass the same label as the new forms, because the manager is given only
// the pointer and the label.
void operator delete(void* ptr) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

// The size is dropped, so the result does not depend on it.
void operator delete(void* ptr, size_t) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, size_t) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

// Called when a constructor throws inside a new (std::nothrow) expression; a plain delete
// expression does not select it.
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

// The alignment was needed only to place the block, not to free it.
void operator delete(void* ptr, std::align_val_t) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, std::align_val_t) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}

void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemFreeLabelled(ptr, kMemNewDelete);
}
