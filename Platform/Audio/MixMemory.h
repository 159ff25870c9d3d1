#pragma once

// Every allocation of the kit goes through here: to the callbacks the engine installed, or before
// that to the engine's labelled memory, 16-byte aligned either way.
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <cstddef>
#include <new>
#include <utility>

namespace VorlaMix
{
// The largest block the kit asks for; a decoded sound above it answers VORLAMIX_ERR_MEMORY.
constexpr size_t kMaxKitAllocation = size_t(256) << 20;

void* KitAlloc(size_t size, VORLAMIX_MEMORY_TYPE type);
void* KitRealloc(void* ptr, size_t size, VORLAMIX_MEMORY_TYPE type);
void KitFree(void* ptr, VORLAMIX_MEMORY_TYPE type);

VORLAMIX_RESULT InstallMemoryCallbacks(void* poolmem, int poollen, VORLAMIX_MEMORY_ALLOCCALLBACK alloc,
                                       VORLAMIX_MEMORY_REALLOCCALLBACK realloc, VORLAMIX_MEMORY_FREECALLBACK free,
                                       VORLAMIX_MEMORY_TYPE types);
// Back to the labelled memory (tests); left as it is while a system lives.
void ResetMemoryCallbacks();

// Counts the systems made and not yet released, whose threads read the installed callbacks; the
// release is noted once the system and its threads are gone, its own block included.
void NoteSystemCreated();
void NoteSystemReleased();

// Null when the memory is refused; the object is built in kit memory of the given type.
template <class T, class... Args>
T* KitNew(VORLAMIX_MEMORY_TYPE type, Args&&... args)
{
    void* memory = KitAlloc(sizeof(T), type);
    return memory != nullptr ? ::new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void KitDelete(T* object, VORLAMIX_MEMORY_TYPE type)
{
    if (object != nullptr)
    {
        object->~T();
        KitFree(object, type);
    }
}

// A base that puts an object of the kit in kit memory; a refusal throws std::bad_alloc, which the
// kit's entry points turn into VORLAMIX_ERR_MEMORY.
struct KitObject
{
    static void* operator new(size_t size)
    {
        void* memory = KitAlloc(size, VORLAMIX_MEMORY_NORMAL);
        if (memory == nullptr)
        {
            throw std::bad_alloc();
        }
        return memory;
    }

    static void operator delete(void* memory) { KitFree(memory, VORLAMIX_MEMORY_NORMAL); }
};

// A standard allocator over kit memory of one type; refusal throws std::bad_alloc, which the
// kit's entry points turn into VORLAMIX_ERR_MEMORY.
template <class T, VORLAMIX_MEMORY_TYPE Type = VORLAMIX_MEMORY_NORMAL>
struct KitAllocator
{
    using value_type = T;

    template <class U>
    struct rebind
    {
        using other = KitAllocator<U, Type>;
    };

    KitAllocator() = default;

    template <class U>
    KitAllocator(const KitAllocator<U, Type>&)
    {
    }

    T* allocate(size_t count)
    {
        if (count > kMaxKitAllocation / sizeof(T))
        {
            throw std::bad_alloc();
        }
        void* memory = KitAlloc(count * sizeof(T), Type);
        if (memory == nullptr)
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }

    void deallocate(T* ptr, size_t) { KitFree(ptr, Type); }

    template <class U>
    bool operator==(const KitAllocator<U, Type>&) const
    {
        return true;
    }
};
} // namespace VorlaMix
